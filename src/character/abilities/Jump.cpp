#include "src/character/abilities/Jump.h"

#include "src/character/EventNames.h"
#include "src/character/abilities/Fall.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/core/EventHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace Controller::Character::Abilities {

using Corekit::Bind;

Jump::~Jump()
{
    // The bus and the scheduler hold plain pointers to this object.
    CancelCheck();
    Listen(false);
}

void Jump::OnAwake() { Listen(true); }

void Jump::OnDestroy()
{
    CancelCheck();
    Listen(false);
}

void Jump::Listen(bool listen)
{
    if (listen) {
        m_grounded.Add(CharacterObject(), CharacterEvents::OnCharacterIsGroundedChanged,
                       Bind<&Jump::OnGroundedChanged>(this));
    } else {
        m_grounded.Clear();   // by handle: the character object may already be gone
    }
}

void Jump::CancelCheck()
{
    if (m_check.IsPending()) {
        Corekit::Scheduler::Cancel(m_check);
    }
    m_check = {};
}

bool Jump::CanStartAbility()
{
    if (!Ability::CanStartAbility()) {
        return false;
    }
    const CharacterLocomotion* locomotion = Locomotion();
    return locomotion && locomotion->IsGrounded();
}

bool Jump::CanStopAbility()
{
    const CharacterLocomotion* locomotion = Locomotion();
    return m_jumping && (!locomotion || locomotion->Velocity().y <= 0.01f);
}

bool Jump::ShouldBlockAbilityStart(Ability& startingAbility)
{
    return dynamic_cast<Fall*>(&startingAbility) != nullptr;
}

void Jump::OnAbilityStarted()
{
    m_jumping = false;
    ApplyJumpForce();
}

void Jump::ApplyJumpForce()
{
    CharacterLocomotion* locomotion = Locomotion();
    if (!IsActive() || m_jumpApplied || !locomotion) {
        return;
    }
    const Engine::Transform* transform = CharacterTransform();
    const Engine::Vec3 up = transform ? transform->Up() : Engine::Vec3(0.0f, 1.0f, 0.0f);
    locomotion->AddForce(up * m_JumpForce);
    m_jumpApplied = true;
    CancelCheck();
    const Corekit::ScheduledEvent check =
        Corekit::Scheduler::Schedule(locomotion->DeltaTime() * 2.0f, Bind<&Jump::CheckLeftGround>(this));
    if (check.IsPending()) {
        m_check = check;
    }
}

void Jump::CheckLeftGround()
{
    m_check = {};
    // A jump that never left the ground (a ceiling, a too-small force) ends here, provided it
    // has started moving and is not rising.
    const CharacterLocomotion* locomotion = Locomotion();
    if (IsActive() && locomotion && locomotion->IsGrounded()) {
        StopAbility();
    }
}

void Jump::UpdatePosition()
{
    if (m_jumpApplied) {
        m_jumping = true;
    }
    // The ground snap pulls a character still within its reach back onto the ground, which would
    // swallow the push while it is young. While the push rises (above the 0.5 at which the
    // locomotion also cancels the fall speed), the step keeps at least its upward share.
    CharacterLocomotion* locomotion = Locomotion();
    if (!locomotion || locomotion->IsRootMotionPositionForced()) {
        return;
    }
    const float push = locomotion->ExternalForce().y;
    if (push > RisingForce) {
        Engine::Vec3 step = locomotion->MovementDirection();
        step.y = std::max(step.y, push * locomotion->DeltaTime());
        locomotion->SetMovementDirection(step);
    }
}

void Jump::OnGroundedChanged(bool grounded)
{
    if (grounded && IsActive()) {
        StopAbility(false, true);
    }
}

void Jump::OnAbilityStopped()
{
    m_jumping = false;
    m_jumpApplied = false;
    // A check left over from this jump must not end the next one.
    CancelCheck();
}

} // namespace Controller::Character::Abilities
