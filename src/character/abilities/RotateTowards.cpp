/*
 * Steers the look rotation towards a target, one fraction per rotation update. SetTarget stores
 * the reference that CanStartAbility requires and UpdateRotation reads again each step, so
 * clearing or destroying the target ends the turn.
 */
#include "src/character/abilities/RotateTowards.h"

#include "src/character/locomotion/CharacterLocomotion.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace Controller::Character::Abilities {

Engine::Transform* RotateTowards::Target() const { return m_Target.Get(); }

void RotateTowards::SetTarget(Engine::Transform* target)
{
    m_Target = target;
    if (!target && IsActive()) {
        StopAbility();
    }
}

bool RotateTowards::CanStartAbility() { return m_Target.Get() != nullptr; }

void RotateTowards::UpdateRotation()
{
    CharacterLocomotion* locomotion = Locomotion();
    const Engine::Transform* self = CharacterTransform();
    const Engine::Transform* target = m_Target.Get();
    if (!target) {
        // Destroyed since it was set.
        StopAbility();
        return;
    }
    if (!locomotion || !self) {
        return;
    }
    const Engine::Vec3 toTarget = target->GetPosition() - self->GetPosition();
    // The squared length is compared, so the cut-off is a distance of 0.00001.
    if (Engine::Math::SqrMagnitude(toTarget) < 1e-10f) {
        return;   // standing on the target: no direction to face
    }
    const Engine::Quat desired = Engine::Math::LookRotation(toTarget, Engine::Math::Up);
    // At the default rate of 5 and a step of 0.02 s the fraction is 0.1, so the turn slows as the
    // remaining angle shrinks.
    const Engine::Quat r = Engine::Math::Slerp(self->GetRotation(), desired, RotationSpeed() * locomotion->DeltaTime());
    locomotion->SetLookRotation(Engine::Math::AngleAxis(Engine::Math::EulerAngles(r).y, Engine::Math::Up));
}

} // namespace Controller::Character::Abilities
