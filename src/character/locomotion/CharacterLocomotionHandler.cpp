/*
 * Relays the stored heading and stick values to the locomotion on each physics step, with the
 * abilities run in between. The two component references are taken in OnCreate and checked at
 * every use: a character without abilities still moves, while one without a locomotion skips its
 * abilities' physics pass too.
 */
#include "src/character/locomotion/CharacterLocomotionHandler.h"

#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/locomotion/CharacterLocomotion.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace Controller::Character {

CharacterLocomotion* CharacterLocomotionHandler::Locomotion() const { return m_locomotion.Get(); }

Abilities::CharacterAbilities* CharacterLocomotionHandler::CharacterAbilities() const { return m_abilities.Get(); }

void CharacterLocomotionHandler::OnCreate()
{
    m_locomotion = GetSceneObject().GetComponent<CharacterLocomotion>();
    m_abilities = GetSceneObject().GetComponent<Abilities::CharacterAbilities>();
}

void CharacterLocomotionHandler::OnStart()
{
    // Seeds the heading from the body, or from the transform when there is no locomotion;
    // otherwise the first Move would get a yaw of 0.
    const CharacterLocomotion* locomotion = m_locomotion.Get();
    const Engine::Quat rotation = locomotion ? locomotion->Rotation() : GetTransform().GetRotation();
    m_yaw = Engine::Math::EulerAngles(rotation).y;
}

void CharacterLocomotionHandler::Rotate(float yaw)
{
    // Stored as well as applied, because the next physics step hands m_yaw to Move.
    m_yaw = yaw;
    if (CharacterLocomotion* locomotion = m_locomotion.Get()) {
        locomotion->Rotate(yaw);
    }
}

void CharacterLocomotionHandler::OnPhysicsStep()
{
    CharacterLocomotion* locomotion = m_locomotion.Get();
    if (!locomotion) {
        return;
    }
    locomotion->Move(m_horizontal, m_forward, m_yaw, Engine::Time::DeltaTime());
    if (Abilities::CharacterAbilities* abilities = m_abilities.Get()) {
        abilities->UpdateAbilities();
    }
    locomotion->UpdateLocomotion();
}

void CharacterLocomotionHandler::OnLateUpdate()
{
    if (Abilities::CharacterAbilities* abilities = m_abilities.Get()) {
        abilities->LateUpdateActiveAbilities();
    }
}

} // namespace Controller::Character
