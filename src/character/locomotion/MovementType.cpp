/*
 * Converts stick and look input into a yaw change and a movement vector, one class per
 * perspective. PlayerLocomotionHandler adds the yaw result to its heading each physics step, so
 * both classes return a difference in degrees, not a heading. ThirdPerson reads the body's
 * rotation through the pointer set by Initialize and returns 0 until that has run.
 */
#include "src/character/locomotion/MovementType.h"

#include "src/character/input/ILookSource.h"
#include "src/character/locomotion/CharacterLocomotion.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

namespace Controller::Character::MovementTypes {

using Engine::Quat;
using Engine::Vec2;
using Engine::Vec3;
namespace Math = Engine::Math;

void MovementType::Initialize(CharacterLocomotion& characterLocomotion)
{
    m_CharacterLocomotion = &characterLocomotion;
    m_sceneObject = &characterLocomotion.GetSceneObject();
}

float FirstPerson::GetYawRotation(float /*characterHorizontalMovement*/, float /*characterForwardMovement*/,
                                  float cameraHorizontalMovement, float /*cameraVerticalMovement*/)
{
    return cameraHorizontalMovement;
}

Vec2 FirstPerson::GetInputVector(Vec2 inputVector) { return inputVector; }

float ThirdPerson::GetYawRotation(float characterHorizontalMovement, float characterForwardMovement,
                                  float /*cameraHorizontalMovement*/, float /*cameraVerticalMovement*/)
{
    if ((characterHorizontalMovement == 0.0f && characterForwardMovement == 0.0f) || !m_CharacterLocomotion) {
        return 0.0f;   // the character keeps its heading while the camera orbits
    }
    Vec3 direction(characterHorizontalMovement, 0.0f, characterForwardMovement);
    const float length = Math::Magnitude(direction);
    direction = length > 0.00001f ? direction / length : Vec3(0.0f);

    // The stick is read as seen from the look source (the camera), by its heading only, so that
    // a camera looking steeply down still walks the character along the ground.
    if (const ILookSource* look = m_CharacterLocomotion->LookSource()) {
        if (const Engine::SceneObject* source = look->SourceObject()) {
            const float heading = Math::EulerAngles(source->GetTransform().GetRotation()).y;
            // With the stick straight forward, (0, 0, 1), and a look heading of 90 degrees, the
            // direction becomes (1, 0, 0).
            direction = Math::AngleAxis(heading, Math::Up) * direction;
        }
    }
    const Quat current = m_CharacterLocomotion->Rotation();
    const Vec3 up = Math::UpOf(current);
    const Quat target = Math::LookRotation(direction, up);
    // Covers a share of the remaining angle, so the turn slows as it nears the target: 5 x a 0.02
    // s step closes a tenth of it.
    const Quat turned = Math::Slerp(current, target, m_RotationSpeed * Engine::Time::DeltaTime());

    float yaw = Math::EulerAngles(Math::Inverse(current) * turned).y;
    // Wraps the difference to the short way round, so 350 degrees becomes -10.
    if (yaw < -180.0f) {
        yaw += 360.0f;
    }
    if (yaw > 180.0f) {
        yaw -= 360.0f;
    }
    return yaw;
}

Vec2 ThirdPerson::GetInputVector(Vec2 inputVector)
{
    // A full diagonal (1, 1) has length 1.41 and is cut to 1, while (0.3, 0.4) stays 0.5; a raw
    // axis of 2 raises the limit to 2.
    const float limit = std::max({std::abs(inputVector.x), std::abs(inputVector.y), 1.0f});
    return Vec2(0.0f, std::clamp(glm::length(inputVector), -limit, limit));
}

} // namespace Controller::Character::MovementTypes
