#pragma once
// Fixture of the camera tests: a world with physics and tweens, a fresh preference store, the
// camera's types registered, and helpers that build a camera controller with all four view
// types and a character stand-in (locomotion, Visual child, optional humanoid head and spine).
#include "src/camera/CameraController.h"
#include "src/camera/CameraTypes.h"
#include "src/camera/FinishViewType.h"
#include "src/camera/FirstPerson.h"
#include "src/camera/ThirdPerson.h"
#include "src/character/BaseCharacter.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/core/CoreModule.h"
#include "src/core/Delegate.h"
#include "src/core/EventHandler.h"
#include "src/game/GameTypes.h"

#include "tests/src/game/GameTestSupport.h"

#include "engine/animation/Animator.h"
#include "engine/animation/Avatar.h"
#include "engine/core/World.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace CameraTest {

using Controller::Camera::CameraController;
using Engine::Quat;
using Engine::Vec2;
using Engine::Vec3;
namespace Math = Engine::Math;

constexpr float Frame = 1.0f / 60.0f;
constexpr float HeadHeight = 1.6f;
constexpr float SpineHeight = 1.1f;

inline void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A character for the camera to follow: root (BaseCharacter, CharacterLocomotion) > "Visual".
// With a skeleton, the Visual carries "spine" and "head" objects that an Animator maps to the
// humanoid bones, and the root an AnimatorMonitor.
struct Character {
    Engine::SceneObject* root = nullptr;
    Engine::Transform* visual = nullptr;
    Engine::Transform* head = nullptr;
    Engine::Transform* spine = nullptr;
    Controller::Character::CharacterLocomotion* locomotion = nullptr;
    Controller::Character::BaseCharacter* base = nullptr;
};

class CameraFixture : public ::testing::Test {
protected:
    CameraFixture()
    {
        Core::ResetDomain();
        Game::ResetDomain();
        auto& r = Engine::TypeRegistry::Get();
        GameTest::RegisterAllTypes();
        Controller::Camera::RegisterCameraTypes(r);
        Engine::PreferenceStore::Instance().Open(m_prefsDir.Path());
        Engine::PreferenceStore::Instance().DeleteAll();
        world.AddSystem(tweens);

        avatar.m_Bones.push_back(Bone(Engine::HumanBone::Hips, "spine"));
        avatar.m_Bones.push_back(Bone(Engine::HumanBone::Spine, "spine"));
        avatar.m_Bones.push_back(Bone(Engine::HumanBone::Head, "head"));
    }
    ~CameraFixture() override
    {
        Core::ResetDomain();
        Game::ResetDomain();
        Engine::PreferenceStore::Instance().Close();
    }

    static Engine::AvatarBone Bone(Engine::HumanBone bone, const char* name)
    {
        Engine::AvatarBone b;
        b.m_Bone = bone;
        b.m_Name = name;
        return b;
    }

    // A controller with (in this order) first person, third person, ragdoll and finish views,
    // no shake, and an overlay camera child unless told otherwise. `configure` runs before the
    // controller's creation hook.
    CameraController& MakeController(bool withOverlay = true,
                                     const std::function<void(CameraController&)>& configure = nullptr)
    {
        Engine::SceneObject& holder = world.CreateObject("Holder");
        Engine::SceneObject& object = world.CreateObject("Camera Rig", &holder.GetTransform());
        object.SetActive(false);
        object.AddComponent<Engine::Camera>();
        auto& controller = object.AddComponent<CameraController>();
        auto first = std::make_unique<Controller::Camera::FirstPerson>();
        first->m_ShakeSpeed = 0.0f;
        auto third = std::make_unique<Controller::Camera::ThirdPerson>();
        third->m_AnchorOffset = Vec3(0.0f, 1.5f, 0.0f);
        third->m_LookOffset = Vec3(0.5f, 0.0f, -3.0f);
        third->m_CollisionRadius = 0.2f;
        controller.m_ViewTypes.push_back(std::move(first));
        controller.m_ViewTypes.push_back(std::move(third));
        controller.m_ViewTypes.push_back(std::make_unique<Controller::Camera::Ragdoll>());
        controller.m_ViewTypes.push_back(std::make_unique<Controller::Camera::FinishViewType>());
        if (withOverlay) {
            Engine::SceneObject& overlay = world.CreateObject("First Person Camera", &object.GetTransform());
            overlay.SetActive(false);
            controller.m_FirstPersonCamera = &overlay.AddComponent<Engine::Camera>();
        }
        if (configure) {
            configure(controller);
        }
        object.SetActive(true);
        return controller;
    }

    Character MakeCharacter(const Vec3& position = Vec3(0.0f), bool skeleton = false)
    {
        Character c;
        c.root = &world.CreateObject("Player");
        c.root->SetActive(false);
        c.root->GetTransform().SetPosition(position);
        c.visual = &world.CreateObject("Visual", &c.root->GetTransform()).GetTransform();
        if (skeleton) {
            c.spine = &world.CreateObject("spine", c.visual).GetTransform();
            c.spine->SetLocalPosition(Vec3(0.0f, SpineHeight, 0.0f));
            c.head = &world.CreateObject("head", c.spine).GetTransform();
            c.head->SetLocalPosition(Vec3(0.0f, HeadHeight - SpineHeight, 0.0f));
            auto& animator = c.root->AddComponent<Engine::Animator>();
            animator.m_Avatar = &avatar;
            c.root->AddComponent<Controller::Character::AnimatorMonitor>();
        }
        c.base = &c.root->AddComponent<Controller::Character::BaseCharacter>();
        c.locomotion = &c.root->AddComponent<Controller::Character::CharacterLocomotion>();
        c.locomotion->m_Visual = c.visual;
        c.locomotion->m_MovementTypes.push_back(std::make_unique<Controller::Character::MovementTypes::FirstPerson>());
        c.locomotion->m_MovementTypes.push_back(std::make_unique<Controller::Character::MovementTypes::ThirdPerson>());
        c.root->SetActive(true);
        return c;
    }

    // Listens to a character event for the life of the fixture.
    template <typename... Ts>
    void Listen(const Engine::SceneObject& scope, Corekit::Event<Ts...> event, std::function<void(Ts...)>& fn)
    {
        Corekit::EventHandler::Subscribe(Corekit::EventScope(scope), event, Corekit::Delegate<Ts...>::FromCallable(fn));
    }

    void Advance(float seconds)
    {
        for (float t = 0.0f; t < seconds - 1e-5f; t += Frame) {
            world.Step(Frame);
        }
    }

    GameTest::TempDir m_prefsDir;
    Engine::Avatar avatar;
    Engine::Tweens tweens;   // systems outlive the world they are added to
    Engine::World world;
    Engine::PhysicsWorld physics{world};
};

} // namespace CameraTest
