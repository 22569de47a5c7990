/*
 * Listens for height changes on the nearest BaseCharacter found from this object upwards and
 * passes each amount to the capsule on its own object. Without such a character nothing is
 * subscribed, and only direct calls resize the capsule.
 */
#include "src/character/locomotion/CapsuleColliderPositioner.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/core/EventHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace Controller::Character {

using Corekit::Bind;
using Corekit::EventHandler;

BaseCharacter* CapsuleColliderPositioner::Character() const { return m_character.Get(); }

void CapsuleColliderPositioner::OnCreate()
{
    m_CapsuleCollider = GetSceneObject().GetComponent<Engine::CapsuleCollider>();
    m_character = GetSceneObject().GetComponentInParent<BaseCharacter>(true);
    if (BaseCharacter* character = m_character.Get()) {
        m_subscriptions.Add(character->GetSceneObject(), CharacterEvents::OnHeightChangeAdjustHeight,
                            Bind<&CapsuleColliderPositioner::AdjustCapsuleColliderHeight>(this));
    }
}

void CapsuleColliderPositioner::OnDestroy()
{
    // By handle: the character's object may be going in the same destruction.
    m_subscriptions.Clear();
}

void CapsuleColliderPositioner::AdjustCapsuleColliderHeight(float amount)
{
    Engine::CapsuleCollider* capsule = m_CapsuleCollider.Get();
    if (!capsule) {
        return;
    }
    Engine::Vec3 center = capsule->GetCenter();
    // A capsule grows evenly about its centre, so half the amount goes to the centre: height 1.8
    // at centre 0.9 with -0.6 becomes 1.2 at 0.6, bottom still at 0.
    center.y += amount * 0.5f;
    capsule->SetCenter(center);
    capsule->SetHeight(capsule->GetHeight() + amount);
}

} // namespace Controller::Character
