/*
 * Measures how far the bot's forward axis is from its aim target and picks the turning rate from
 * that. Without a target the angle is the largest float, which selects the authored rate.
 */
#include "src/bots/RotateToAimTarget.h"

#include "src/bots/MovementUtility.h"
#include "src/character/locomotion/CharacterLocomotion.h"

#include "engine/core/Transform.h"
#include "engine/math/Math.h"

#include <limits>

namespace Controller::Bots {

float RotateToAimTarget::GetTargetAngle() const
{
    const Engine::Transform* target = Target();
    const Engine::Transform* self = CharacterTransform();
    if (!target || !self) {
        return std::numeric_limits<float>::max();
    }
    const Engine::Vec3 toTarget = target->GetPosition() - self->GetPosition();
    // A target at the bot's own position has no direction, so a zero vector stands in for the
    // normalized one.
    const Engine::Vec3 direction = Engine::Math::Magnitude(toTarget) < 1e-5f ? Engine::Vec3(0.0f) : Engine::Math::Normalized(toTarget);
    return MovementUtility::AngleBetween(self->Forward(), direction);
}

float RotateToAimTarget::RotationSpeed()
{
    const Character::CharacterLocomotion* locomotion = Locomotion();
    if (locomotion && locomotion->DeltaTime() > 0.0f && GetTargetAngle() < m_InstantRotationAngle) {
        // Rate times step time becomes 1: a 0.02 s step gives 50.
        return 1.0f / locomotion->DeltaTime();
    }
    return m_RotationSpeed;
}

} // namespace Controller::Bots
