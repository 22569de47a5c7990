/*
 * Gives each test a fresh fixture whose helpers build one object per call, with layer and position
 * set before its components are added. They return references into the world, so a test can go on
 * to rotate, resize or destroy what it placed. Nothing here advances time except Steps.
 */
#pragma once
// A world with physics and helpers that place colliders in it.
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

namespace PhysicsTest {

using namespace Engine;

class Scene : public ::testing::Test {
protected:
    World world;
    // Declared after the world because it is constructed from it; members are destroyed in reverse
    // order, so it also goes first.
    PhysicsWorld physics{world};

    SceneObject& Object(const char* name, const Vec3& position, int layer = 0)
    {
        SceneObject& o = world.CreateObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(position);
        return o;
    }
    BoxCollider& Box(const Vec3& position, const Vec3& size, int layer = 0, bool trigger = false)
    {
        auto& box = Object("Box", position, layer).AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetTrigger(trigger);
        return box;
    }
    SphereCollider& Sphere(const Vec3& position, float radius, int layer = 0)
    {
        auto& sphere = Object("Sphere", position, layer).AddComponent<SphereCollider>();
        sphere.SetRadius(radius);
        return sphere;
    }
    // A dynamic (or kinematic) sphere body.
    PhysicsBody& Ball(const Vec3& position, float radius, bool kinematic = false, int layer = 0)
    {
        SceneObject& o = Object("Ball", position, layer);
        auto& body = o.AddComponent<PhysicsBody>();
        body.SetKinematic(kinematic);
        o.AddComponent<SphereCollider>().SetRadius(radius);
        return body;
    }
    // Simulated time is count times 0.02 s, so Steps(5) advances about 0.1 s; zero or a negative
    // count does nothing.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            world.Step(0.02f);
        }
    }
};

} // namespace PhysicsTest
