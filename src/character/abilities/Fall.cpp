#include "src/character/abilities/Fall.h"

#include "src/character/EventNames.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/core/EventHandler.h"
#include "src/core/LayerManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

namespace Controller::Character::Abilities {


Fall::~Fall() { Listen(false); }

void Fall::OnDestroy() { Listen(false); }

void Fall::Listen(bool listen)
{
    if (listen) {
        m_grounded.Add(CharacterObject(), CharacterEvents::OnCharacterIsGroundedChanged,
                       Corekit::Bind<&Fall::OnGroundedChanged>(this));
    } else {
        m_grounded.Clear();   // by handle: the character object may already be gone
    }
}

bool Fall::CanStartAbility()
{
    if (!Ability::CanStartAbility()) {
        return false;
    }
    const CharacterLocomotion* locomotion = Locomotion();
    if (!locomotion || locomotion->IsGrounded()) {
        return false;
    }
    if (m_MinFallHeight == 0.0f) {
        return true;
    }
    const Engine::Transform* transform = CharacterTransform();
    if (!transform) {
        return false;
    }
    return !Engine::Physics::Raycast(transform->GetPosition(), -transform->Up(), m_MinFallHeight,
                                     Utils::LayerManager::SolidObjectLayers, Engine::QueryTriggers::Ignore);
}

bool Fall::CanStopAbility()
{
    const CharacterLocomotion* locomotion = Locomotion();
    return !locomotion || locomotion->IsGrounded();
}

// The grounded event matters only while falling, but the listener stays from awake to destruction:
// subscribing on every start would rebuild the bus's list for the character at each fall (an
// allocation per fall in steady play). Events outside a fall are ignored, as if not listened to.
void Fall::OnAwake() { Listen(true); }

void Fall::OnGroundedChanged(bool grounded)
{
    if (grounded && IsActive()) {
        StopAbility();
    }
}

void Fall::Land() { StopAbility(); }

} // namespace Controller::Character::Abilities
