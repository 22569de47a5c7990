/*
 * Finds the ground under a point with a downward ray, and reduces a rotation to its heading.
 */
#include "src/game/Grounding.h"

#include "engine/math/Math.h"
#include "engine/physics/Physics.h"

#include <cmath>
#include <limits>

namespace Game {

Engine::Vec3 GroundBelow(const Engine::Vec3& point)
{
    Engine::RaycastHit hit;
    if (Engine::Physics::Raycast(point, Engine::Vec3(0.0f, -1.0f, 0.0f), hit, std::numeric_limits<float>::max(),
                                 Engine::LayerMask::DefaultRaycastLayers)) {
        return hit.point;
    }
    return point;
}

float YawOf(const Engine::Quat& rotation)
{
    float yaw = std::fmod(Engine::Math::EulerAngles(rotation).y, 360.0f);
    // fmod keeps the sign of its input: -450 becomes -90 here, and adding 360 gives 270.
    if (yaw < 0.0f) {
        yaw += 360.0f;
    }
    return yaw;
}

} // namespace Game
