#pragma once
// A small physics scene for locomotion tests: ground and walls of boxes on layer 0, and a
// character like the authored ones (dynamic body without gravity, a 1.8 m x 0.3 m capsule on a
// child object on layer 20, both movement types) whose steps a test drives by hand or through
// its locomotion handler.
#include "src/character/input/ILookSource.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/character/locomotion/CharacterLocomotionHandler.h"
#include "src/character/locomotion/LocomotionTypes.h"
#include "src/character/locomotion/MovementType.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace LocomotionTest {

using namespace Engine;
using Controller::Character::CharacterLocomotion;

inline constexpr float Step = 0.02f;   // one physics step per world step
inline constexpr int CharacterLayer = 20;
inline constexpr float Radius = 0.3f;
inline constexpr float Height = 1.8f;

// Calls Move and UpdateLocomotion every physics step with the test's input (what a handler
// does, minus the abilities).
class Driver final : public Component {
public:
    Vec2 input{0.0f};
    float yaw = 0.0f;
    std::function<void(CharacterLocomotion&)> beforeStep;   // e.g. AddForce
    CharacterLocomotion* locomotion = nullptr;

    void OnPhysicsStep() override
    {
        locomotion->Move(input.x, input.y, yaw, Time::DeltaTime());
        if (beforeStep) {
            beforeStep(*locomotion);
        }
        locomotion->UpdateLocomotion();
    }
};

// A camera-like look source: its object's position and forward axis.
class StaticLook final : public Component, public Controller::Character::ILookSource {
public:
    float LookDistance() const override { return 100.0f; }
    SceneObject* SourceObject() const override { return &GetSceneObject(); }
    Vec3 GetLookPosition() const override { return GetTransform().GetPosition(); }
    Vec3 GetLookDirection() const override { return GetTransform().Forward(); }
};

struct Character {
    SceneObject* root = nullptr;
    PhysicsBody* body = nullptr;
    CapsuleCollider* capsule = nullptr;
    CharacterLocomotion* locomotion = nullptr;
};

class LocomotionScene : public ::testing::Test {
protected:
    LocomotionScene() { Controller::Character::RegisterLocomotionTypes(TypeRegistry::Get()); }

    World world;
    PhysicsWorld physics{world};

    BoxCollider& Box(const Vec3& center, const Vec3& size, const Quat& rotation = Quat(1, 0, 0, 0))
    {
        SceneObject& o = world.CreateObject("Box");
        o.GetTransform().SetPosition(center);
        o.GetTransform().SetRotation(rotation);
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize(size);
        return box;
    }
    // A floor whose top is at `top`.
    BoxCollider& Floor(float top = 0.0f, float size = 40.0f) { return Box({0, top - 0.5f, 0}, {size, 1, size}); }

    // `configure` runs before the components are created (authored values).
    Character MakeCharacter(const Vec3& position, const std::function<void(CharacterLocomotion&)>& configure = {})
    {
        Character c;
        c.root = &world.CreateObject("Character");
        c.root->SetActive(false);
        c.root->SetLayer(CharacterLayer);
        c.root->GetTransform().SetPosition(position);
        c.body = &c.root->AddComponent<PhysicsBody>();
        c.body->m_UseGravity = false;
        c.body->m_FreezeRotation = true;
        c.body->m_Mass = 70.0f;
        SceneObject& colliderObject = world.CreateObject("Collider", &c.root->GetTransform());
        colliderObject.SetLayer(CharacterLayer);
        c.capsule = &colliderObject.AddComponent<CapsuleCollider>();
        c.capsule->m_Center = {0, Height * 0.5f, 0};
        c.capsule->m_Radius = Radius;
        c.capsule->m_Height = Height;
        c.locomotion = &c.root->AddComponent<CharacterLocomotion>();
        c.locomotion->m_CharacterCollider = c.capsule;
        c.locomotion->m_CollidersRoot = &colliderObject.GetTransform();
        c.locomotion->m_MovementTypes.push_back(std::make_unique<Controller::Character::MovementTypes::FirstPerson>());
        c.locomotion->m_MovementTypes.push_back(std::make_unique<Controller::Character::MovementTypes::ThirdPerson>());
        if (configure) {
            configure(*c.locomotion);
        }
        c.root->SetActive(true);
        return c;
    }
    Driver& Drive(Character& c)
    {
        Driver& d = c.root->AddComponent<Driver>();
        d.locomotion = c.locomotion;
        return d;
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            world.Step(Step);
        }
    }
};

} // namespace LocomotionTest
