/*
 * Builds the arena from boxes alone: BuildArena works out each piece's place and passes it to Box,
 * which adds an object with a box collider to the caller's world. Nothing is kept here, so each
 * call adds a whole new set.
 */
#pragma once
// The 40 x 40 m arena that the match-scale benchmarks play on: floor, four walls, 36 crates,
// four steps and four ramps, all static scenery.
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

namespace BenchArena {

using namespace Engine;

inline void Box(World& world, const Vec3& center, const Vec3& size, const Quat& rotation = Quat(1, 0, 0, 0))
{
    SceneObject& o = world.CreateObject("Prop");
    o.GetTransform().SetPosition(center);
    o.GetTransform().SetRotation(rotation);
    o.AddComponent<BoxCollider>().SetSize(size);
}

inline void BuildArena(World& world)
{
    Box(world, {0, -0.5f, 0}, {40, 1, 40});
    for (int side = 0; side < 4; ++side) {
        // Sides 0 and 2 are the walls at -x and +x, 1 and 3 those at -z and +z. Centred at 20.5
        // and 1 thick, they have their inner faces on the floor's edge at 20.
        const float s = side < 2 ? -20.5f : 20.5f;
        if (side % 2 == 0) {
            Box(world, {s, 1.5f, 0}, {1, 3, 42});
        } else {
            Box(world, {0, 1.5f, s}, {42, 3, 1});
        }
    }
    for (int x = 0; x < 6; ++x) {
        for (int z = 0; z < 6; ++z) {
            Box(world, {-15.0f + x * 6.0f, 0.5f, -15.0f + z * 6.0f}, {1, 1, 1});
        }
    }
    for (int i = 0; i < 4; ++i) {
        const float a = 90.0f * static_cast<float>(i);
        const Quat turn = Math::Euler(0, a, 0);
        Box(world, turn * Vec3(0, 0.075f, 8), {4, 0.15f, 2}, turn);
        // Turning the offset as well as the box carries the piece round the centre in quarter
        // turns; the 12 degree tilt is applied first, in the ramp's own frame.
        Box(world, turn * Vec3(8, 0.4f, 3), {3, 0.5f, 5}, turn * Math::Euler(-12, 0, 0));
    }
}

} // namespace BenchArena
