#pragma once
// Placement helpers shared by spawning and respawning.
#include "engine/math/Types.h"

namespace Game {

// The first surface straight below `point` (default ray layers, any distance), or the point
// itself when nothing is below it.
Engine::Vec3 GroundBelow(const Engine::Vec3& point);
// The rotation's angle about the vertical axis, in degrees, in [0, 360).
float YawOf(const Engine::Quat& rotation);

} // namespace Game
