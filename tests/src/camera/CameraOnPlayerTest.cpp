// The shipped camera rig on the shipped player template in a skin: the spawn takes the camera
// (first person from a fresh store), the mouse turns character and camera together, the switch
// button and its key go to third person and back, and crouching lowers the view.
#include "support/InputEvents.h"
#include "tests/src/game/GameTestSupport.h"

#include "src/camera/CameraController.h"
#include "src/camera/CameraSwitchButton.h"
#include "src/camera/CameraTypes.h"
#include "src/camera/FirstPerson.h"
#include "src/camera/ThirdPerson.h"
#include "src/character/BaseCharacter.h"
#include "src/character/CharacterSkin.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/abilities/HeightChange.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/character/locomotion/MovementType.h"
#include "src/game/SaveManager.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using namespace Engine;
using Controller::Camera::CameraController;
using Controller::Character::BaseCharacter;
using Controller::Character::PlayerCharacter;

class CameraOnPlayer : public ::testing::Test {
protected:
    CameraOnPlayer() : store(FIVEFOLD_ASSETS_DIR)
    {
        Core::ResetDomain();
        Game::ResetDomain();
        GameTest::RegisterAllTypes();
        Controller::Camera::RegisterCameraTypes(TypeRegistry::Get());
        PreferenceStore::Instance().Open(prefsDir.Path());
        PreferenceStore::Instance().DeleteAll();
        world.AddSystem(animation);
        world.AddSystem(input);
        world.AddSystem(tweens);
        input.LoadLayouts(store);

        SceneObject& floor = world.CreateObject("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({40, 1, 40});
        controller = world.Instantiate(store.LoadTemplate("Camera/CameraRig")->GetRoot()).GetComponent<CameraController>();

        SceneObject& player = world.Instantiate(store.LoadTemplate("Characters/Player")->GetRoot(), {2, 0, 3}, Math::Euler(0, 0, 0));
        character = player.GetComponent<PlayerCharacter>();
        character->Initialize(0);   // the owner: takes the camera
        skin = world.Instantiate(store.LoadTemplate("Skins/Models/BlueTrooper")->GetRoot()).GetComponent<Controller::Character::CharacterSkin>();
        character->SkinHandler()->SetSkin(skin);
    }
    ~CameraOnPlayer() override
    {
        world.RemoveSystem(tweens);
        world.RemoveSystem(input);
        world.RemoveSystem(animation);
        Core::ResetDomain();
        Game::ResetDomain();
        PreferenceStore::Instance().Close();
    }

    void Seconds(float s)
    {
        for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) {
            world.Step(1.0f / 60.0f);
        }
    }
    void MouseMove(int dx)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = dx;
        input.HandleEvent(e);
    }
    void Key(SDL_Scancode code, bool down) { TestSupport::SendKey(input, code, down); }
    Transform* Head() const
    {
        return character->GetSceneObject().GetComponent<Animator>()->GetBoneTransform(HumanBone::Head);
    }

    GameTest::TempDir prefsDir;
    Tweens tweens;
    AnimationSystem animation;
    Input input;
    World world;
    PhysicsWorld physics{world};
    AssetStore store;
    Log::ScopedCapture log;
    CameraController* controller = nullptr;
    PlayerCharacter* character = nullptr;
    Controller::Character::CharacterSkin* skin = nullptr;
};

TEST_F(CameraOnPlayer, FollowsFromTheEyesTurnsWithTheMouseAndSwitchesPerspective)
{
    auto* locomotion = character->Locomotion();
    ASSERT_NE(locomotion, nullptr);
    ASSERT_EQ(controller->AttachedLocomotion(), locomotion);
    EXPECT_EQ(locomotion->LookSource(), static_cast<Controller::Character::ILookSource*>(controller));
    ASSERT_TRUE(controller->IsFirstPersonView());
    EXPECT_TRUE(controller->FirstPersonCamera()->GetSceneObject().IsActiveInHierarchy());
    EXPECT_NE(dynamic_cast<Controller::Character::MovementTypes::FirstPerson*>(locomotion->MovementType()), nullptr);
    ASSERT_NE(Head(), nullptr);
    EXPECT_EQ(Head()->GetLocalScale(), Vec3(0.0f));   // hidden from the eyes

    Seconds(0.5f);
    // At the head's rest height (plus the authored offset), over the feet.
    const Vec3 feet = locomotion->Position();
    const Vec3 eye = controller->GetTransform().GetPosition();
    const auto* first = controller->FindViewType<Controller::Camera::FirstPerson>();
    EXPECT_NEAR(eye.y - feet.y, first->AnchorRestPosition().y + first->m_AnchorOffset.y, 0.01f);
    EXPECT_GT(eye.y - feet.y, 1.5f);
    EXPECT_LT(Math::Magnitude(Vec3(eye.x - feet.x, 0, eye.z - feet.z)), 0.3f);

    // The mouse turns the character and the camera alike.
    for (int i = 0; i < 30; ++i) {
        MouseMove(20);   // 2 degrees a frame at the authored sensitivity
        world.Step(1.0f / 60.0f);
    }
    Seconds(0.1f);
    const float cameraYaw = Math::EulerAngles(controller->GetTransform().GetRotation()).y;
    EXPECT_GT(locomotion->Yaw(), 20.0f);
    EXPECT_NEAR(Math::DeltaAngle(cameraYaw, locomotion->Yaw()), 0.0f, 1.0f);   // the shake wobbles a little

    // The perspective key clicks the HUD's switch: third person, saved.
    SceneObject& hud = world.CreateObject("Switch");
    hud.SetActive(false);
    hud.AddComponent<Button>();
    hud.AddComponent<Controller::Camera::CameraSwitchButton>().m_InputButton = "Perspective";
    hud.SetActive(true);
    Key(SDL_SCANCODE_V, true);
    world.Step(1.0f / 60.0f);
    Key(SDL_SCANCODE_V, false);
    Seconds(0.2f);
    EXPECT_TRUE(controller->IsViewType<Controller::Camera::ThirdPerson>());
    EXPECT_FALSE(Game::SaveManager::IsFirstPersonSaved());
    EXPECT_FALSE(controller->FirstPersonCamera()->GetSceneObject().IsActiveInHierarchy());
    EXPECT_NE(dynamic_cast<Controller::Character::MovementTypes::ThirdPerson*>(locomotion->MovementType()), nullptr);
    EXPECT_EQ(Head()->GetLocalScale(), Vec3(1.0f));
    // Behind the character: the camera looks the way the character faces, from behind its back.
    const Vec3 toCharacter = locomotion->Position() - controller->GetTransform().GetPosition();
    EXPECT_GT(Math::Dot(toCharacter, controller->GetTransform().Forward()), 1.5f);

    // Crouching lowers the third-person anchor by the authored crouch offset.
    auto* third = controller->FindViewType<Controller::Camera::ThirdPerson>();
    const float standing = third->AnchorOffset().y;
    ASSERT_NE(character->Abilities(), nullptr);
    Key(SDL_SCANCODE_C, true);
    world.Step(1.0f / 60.0f);
    Key(SDL_SCANCODE_C, false);
    Seconds(0.5f);
    ASSERT_TRUE(character->Abilities()->IsAbilityActive<Controller::Character::Abilities::HeightChange>());
    EXPECT_NEAR(third->AnchorOffset().y, standing + third->m_CrouchOffset.y, 1e-4f);
    // Switched to mid-crouch, the first-person view starts at the crouched eye; standing up
    // brings it back.
    controller->SetViewType<Controller::Camera::FirstPerson>();
    EXPECT_NEAR(first->AnchorOffset().y, first->m_AnchorOffset.y + first->m_CrouchOffset.y, 1e-4f);
    Key(SDL_SCANCODE_C, true);
    world.Step(1.0f / 60.0f);
    Key(SDL_SCANCODE_C, false);
    Seconds(0.5f);
    EXPECT_NEAR(first->AnchorOffset().y, first->m_AnchorOffset.y, 1e-4f);

    // Looking straight down leans the eye out over the chest, ahead of the body, not into it.
    const Vec3 level = controller->GetTransform().GetPosition();
    controller->Move(0.0f, 90.0f, Vec2(0.0f));
    const Vec3 lean = controller->GetTransform().GetPosition() - level;
    EXPECT_GT(Math::Dot(lean, locomotion->GetTransform().Forward()), 0.1f);
    EXPECT_GT(lean.y, -0.05f);

    // Letting go of the character (despawn) leaves no view and takes the overlay camera back.
    character->OnNetworkCharacterWillDespawn();
    EXPECT_EQ(controller->CurrentViewType(), nullptr);
    EXPECT_EQ(controller->FirstPersonCamera()->GetTransform().GetParent(), &controller->GetTransform());
}

// Relative mouse travel, as SDL reports it while the mouse is captured, has no screen edge:
// steady motion turns the character and the camera all the way round and on.
TEST_F(CameraOnPlayer, RelativeMouseMotionTurnsAFullCircleAndOn)
{
    auto* locomotion = character->Locomotion();
    ASSERT_NE(locomotion, nullptr);
    Seconds(0.2f);
    const auto* first = controller->FindViewType<Controller::Camera::FirstPerson>();
    ASSERT_TRUE(controller->IsFirstPersonView());
    const float viewStart = first->Yaw();
    float turned = 0.0f;   // the character's heading, summed frame by frame across the wrap
    float lastYaw = locomotion->Yaw();
    for (int frame = 0; frame < 45; ++frame) {
        MouseMove(100);   // 10 degrees a frame at the authored sensitivity
        world.Step(1.0f / 60.0f);
        turned += Math::DeltaAngle(lastYaw, locomotion->Yaw());
        lastYaw = locomotion->Yaw();
    }
    EXPECT_GT(turned, 360.0f);
    EXPECT_GT(first->Yaw() - viewStart, 360.0f);   // the view's yaw is not wrapped
    const float cameraYaw = Math::EulerAngles(controller->GetTransform().GetRotation()).y;
    EXPECT_NEAR(Math::DeltaAngle(cameraYaw, locomotion->Yaw()), 0.0f, 1.0f);
}

// Crouched, the first-person eye stays ahead of the bent-over chest, level and looking down,
// so the view never starts inside the torso.
TEST_F(CameraOnPlayer, TheCrouchedEyeStaysInFrontOfTheChest)
{
    auto* locomotion = character->Locomotion();
    ASSERT_TRUE(controller->IsFirstPersonView());
    Key(SDL_SCANCODE_C, true);
    world.Step(1.0f / 60.0f);
    Key(SDL_SCANCODE_C, false);
    Seconds(0.6f);
    ASSERT_TRUE(character->Abilities()->IsAbilityActive<Controller::Character::Abilities::HeightChange>());
    const Transform* chest = character->GetSceneObject().GetComponent<Animator>()->GetBoneTransform(HumanBone::Chest);
    ASSERT_NE(chest, nullptr);
    const Vec3 forward = locomotion->GetTransform().Forward();
    for (const float pitch : {0.0f, 90.0f}) {
        controller->Move(0.0f, pitch, Vec2(0.0f));
        Seconds(0.1f);
        const Vec3 eye = controller->GetTransform().GetPosition();
        EXPECT_GT(Math::Dot(eye - chest->GetPosition(), forward), 0.2f) << pitch;
    }
}

} // namespace
