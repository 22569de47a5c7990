/*
 * Checks how the camera controller picks a view, where that view puts the camera and what the
 * attached character is told. A test makes a character and a controller, attaches one to the
 * other, chooses a view and calls Move, which turns and places the camera at once, so the
 * transform can be read straight after it. Each view keeps its own yaw and pitch, and a switch
 * passes the pitch on while the yaw comes from the character. Events travel over the character's
 * root object, so listeners are added there before the action that raises them. The last test
 * works the same switches through the button and the saved perspective.
 */
#include "tests/src/camera/CameraTestSupport.h"

#include "src/camera/CameraSwitchButton.h"
#include "src/character/CharacterSkin.h"
#include "src/character/EventNames.h"
#include "src/character/abilities/HeightChange.h"
#include "src/character/abilities/Jump.h"
#include "src/core/EventHandler.h"
#include "src/game/SaveManager.h"

#include "engine/data/AssetStore.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace CameraTest {
namespace {

using Controller::CharacterEvents;
using Controller::Camera::FinishViewType;
using Controller::Camera::FirstPerson;
using Controller::Camera::Ragdoll;
using Controller::Camera::ThirdPerson;
using Corekit::EventHandler;
using Corekit::EventScope;

using CameraControllerTest = CameraFixture;

TEST_F(CameraControllerTest, CreationMapsViewTypesAndLiftsTheControllerToTheTop)
{
    CameraController& controller = MakeController();
    EXPECT_EQ(controller.GetTransform().GetParent(), nullptr);
    EXPECT_EQ(controller.Camera(), controller.GetComponent<Engine::Camera>());
    EXPECT_EQ(Controller::Character::ICameraRig::Current(), &controller);
    EXPECT_EQ(CameraController::Instance(), &controller);
    // The fixture lists first person, third person and ragdoll at indices 0, 1 and 2. Later tests
    // cast m_ViewTypes entries by index, so a new order there would make those casts wrong.
    EXPECT_NE(controller.FindViewType<FirstPerson>(), nullptr);
    // Exact classes: a Ragdoll is not found as a ThirdPerson.
    EXPECT_EQ(controller.FindViewType<ThirdPerson>(), controller.m_ViewTypes[1].get());
    EXPECT_EQ(controller.FindViewType<Ragdoll>(), controller.m_ViewTypes[2].get());
    // Creation alone selects no view. Until one is set, Move leaves the camera where it is.
    EXPECT_EQ(controller.CurrentViewType(), nullptr);

    // The current rig is global state, so the controller has to withdraw itself when it is
    // destroyed; otherwise callers would be left with a dangling pointer.
    world.DestroyImmediate(controller.GetSceneObject());
    EXPECT_EQ(Controller::Character::ICameraRig::Current(), nullptr);
}

TEST_F(CameraControllerTest, TheShippedRigHasEveryViewAndAnOverlayCameraForLayerSix)
{
    Engine::AssetStore shipped{FIVEFOLD_ASSETS_DIR};
    const Engine::Template* rigTemplate = shipped.LoadTemplate("Camera/CameraRig");
    ASSERT_NE(rigTemplate, nullptr);
    // Instantiated from the shipped template instead of built by the fixture, so the checks below
    // cover the authored values.
    auto& controller = *world.Instantiate(rigTemplate->GetRoot()).GetComponent<CameraController>();
    ASSERT_EQ(controller.m_ViewTypes.size(), 4u);
    EXPECT_NE(controller.FindViewType<FirstPerson>(), nullptr);
    EXPECT_NE(controller.FindViewType<ThirdPerson>(), nullptr);
    EXPECT_NE(controller.FindViewType<Ragdoll>(), nullptr);
    EXPECT_NE(controller.FindViewType<FinishViewType>(), nullptr);
    EXPECT_EQ(std::vector<Engine::HumanBone>(controller.FirstPersonHiddenBones().begin(), controller.FirstPersonHiddenBones().end()),
              std::vector<Engine::HumanBone>{Engine::HumanBone::Head});

    Engine::Camera* main = controller.Camera();
    Engine::Camera* overlay = controller.FirstPersonCamera();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(&overlay->GetTransform().GetParent()->GetSceneObject(), &controller.GetSceneObject());
    EXPECT_FALSE(overlay->GetSceneObject().IsActiveInHierarchy());   // until first person
    // The two cameras split the layers: the main one leaves out layer 6, and the overlay's mask is
    // bit 6 alone, 1 << 6 = 64. The overlay has the greater depth and clears only the depth
    // buffer, so it draws over the main picture and the walls in it do not cover what it shows.
    EXPECT_FALSE(main->SeesLayer(6));
    EXPECT_EQ(overlay->m_CullingMask, 1u << 6);
    EXPECT_EQ(overlay->m_ClearFlags, Engine::CameraClear::DepthOnly);
    EXPECT_GT(overlay->m_Depth, main->m_Depth);
    // Two cameras exist in the rig, and code that asks for the main camera must not be handed the
    // overlay.
    EXPECT_EQ(Engine::Camera::Main(), main);
}

TEST_F(CameraControllerTest, PitchStopsAtTheLimitsAndYawAccumulatesWithoutWrapping)
{
    Character c = MakeCharacter();
    CameraController& controller = MakeController();
    controller.AttachCharacter(c.locomotion);
    controller.SetViewType<ThirdPerson>();
    auto* view = controller.FindViewType<ThirdPerson>();

    struct Step {
        float yaw, pitch;
        Vec2 look;
        float expectYaw, expectPitch;
    };
    // Each row goes on from the angles the row before left. Row three adds both inputs to the yaw,
    // 200 + 100 + 130 = 430. Row four would reach 72 - 100 - 100 = -128 and stops at -72. Row five
    // starts from that stopped value, -72 + 10 = -62, so the part beyond a limit is dropped and
    // not stored.
    const Step steps[] = {
        {100.0f, 50.0f, Vec2(0.0f), 100.0f, 50.0f},
        {100.0f, 50.0f, Vec2(0.0f), 200.0f, 72.0f},         // stops at the upper limit
        {100.0f, 0.0f, Vec2(130.0f, 0.0f), 430.0f, 72.0f},  // look delta adds too; no wrap at 360
        {0.0f, -100.0f, Vec2(0.0f, -100.0f), 430.0f, -72.0f},
        {-500.0f, 10.0f, Vec2(0.0f), -70.0f, -62.0f},
    };
    for (const Step& s : steps) {
        controller.Move(s.yaw, s.pitch, s.look);
        EXPECT_FLOAT_EQ(view->Yaw(), s.expectYaw);
        EXPECT_FLOAT_EQ(view->Pitch(), s.expectPitch);
        // The expected rotation is built from the unwrapped yaw; 430 degrees faces the same way as
        // 70.
        const Quat expected = Math::Euler(s.expectPitch, s.expectYaw, 0.0f);
        EXPECT_LT(Math::Angle(controller.GetTransform().GetRotation(), expected), 0.01f);
    }
}

TEST_F(CameraControllerTest, AttachingRaisesTheLookSourceAndDetachingLetsGo)
{
    Character c = MakeCharacter(Vec3(3.0f, 0.0f, 1.0f));
    c.locomotion->Rotate(90.0f);
    CameraController& controller = MakeController();
    std::vector<Controller::Character::ILookSource*> sources;
    std::function<void(Controller::Character::ILookSource*)> onSource = [&](Controller::Character::ILookSource* s) {
        sources.push_back(s);
    };
    // The event is raised during AttachCharacter, so a listener added afterwards would miss it.
    Listen(*c.root, CharacterEvents::OnCharacterAttachLookSource, onSource);

    controller.AttachCharacter(c.base);   // through the game's seam
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0], static_cast<Controller::Character::ILookSource*>(&controller));
    // The character was handed over as its base component, yet the controller ends up with the
    // locomotion, as when the locomotion is passed directly.
    EXPECT_EQ(controller.AttachedLocomotion(), c.locomotion);
    EXPECT_EQ(sources[0]->SourceObject(), &controller.GetSceneObject());

    // The first view after none faces the way the character faces.
    controller.SetFirstPersonView(false);
    EXPECT_FLOAT_EQ(controller.FindViewType<ThirdPerson>()->Yaw(), 90.0f);
    // A yaw of 90 at zero pitch turns the forward axis from +z to +x.
    ExpectNear(controller.GetLookDirection(), Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(controller.GetLookPosition(), controller.GetTransform().GetPosition());

    // The overlay camera may have been lent out (first-person arms); detaching takes it back.
    Engine::Camera* overlay = controller.FirstPersonCamera();
    overlay->GetTransform().SetParent(c.visual, true);
    overlay->GetTransform().SetPosition(Vec3(9.0f, 9.0f, 9.0f));
    // Attaching null is the way to detach: it drops the view and the locomotion as well as calling
    // the overlay back.
    controller.AttachCharacter(nullptr);
    EXPECT_EQ(controller.CurrentViewType(), nullptr);
    EXPECT_EQ(controller.AttachedLocomotion(), nullptr);
    EXPECT_EQ(overlay->GetTransform().GetParent(), &controller.GetTransform());
    // The overlay gets its parent back without being moved: it keeps the world position it had
    // while lent out.
    ExpectNear(overlay->GetTransform().GetPosition(), Vec3(9.0f, 9.0f, 9.0f));

    const Vec3 before = controller.GetTransform().GetPosition();
    controller.Move(45.0f, 10.0f, Vec2(0.0f));   // no view: nothing moves
    EXPECT_EQ(controller.GetTransform().GetPosition(), before);
}

TEST_F(CameraControllerTest, SwitchingKeepsPitchTakesTheCharacterYawAndAnnouncesThePerspective)
{
    Character c = MakeCharacter();
    CameraController& controller = MakeController();
    std::vector<bool> perspectives;
    std::function<void(bool)> onPerspective = [&](bool firstPerson) { perspectives.push_back(firstPerson); };
    Listen(*c.root, CharacterEvents::OnPerspectiveChanged, onPerspective);
    controller.AttachCharacter(c.locomotion);

    controller.SetViewType<FirstPerson>();
    EXPECT_TRUE(controller.IsFirstPersonView());
    EXPECT_TRUE(controller.FirstPersonCamera()->GetSceneObject().IsActiveInHierarchy());
    controller.Move(30.0f, 20.0f, Vec2(0.0f));
    // The character now faces 75 while the view was turned by 30, so the checks after the switch
    // tell the two sources apart: the yaw of 75 is the character's, the pitch of 20 the old
    // view's.
    c.locomotion->Rotate(75.0f);

    controller.SetViewType<ThirdPerson>();
    auto* first = controller.FindViewType<FirstPerson>();
    auto* third = controller.FindViewType<ThirdPerson>();
    EXPECT_EQ(controller.CurrentViewType(), third);
    EXPECT_FLOAT_EQ(third->Yaw(), 75.0f);
    EXPECT_FLOAT_EQ(third->Pitch(), 20.0f);
    EXPECT_EQ(first->Yaw(), 0.0f);   // the old view forgets its angles
    EXPECT_EQ(first->Pitch(), 0.0f);
    EXPECT_FALSE(controller.FirstPersonCamera()->GetSceneObject().IsActiveInHierarchy());
    // One entry for each switch of view; attaching the character raised none.
    EXPECT_EQ(perspectives, (std::vector<bool>{true, false}));

    // The active class again, an unknown class and "no class" change nothing and raise nothing.
    Engine::Log::ScopedCapture capture;
    controller.SetViewType<ThirdPerson>();
    // An empty id is ignored without a message, unlike a class that no view has, which logs an
    // error.
    controller.SetViewType(Controller::Camera::ViewTypeId{});
    EXPECT_TRUE(capture.Entries().empty());
    // The lookup compares exact classes, so the common base matches none of the views derived from
    // it.
    controller.SetViewType<Controller::Camera::ViewType>();
    EXPECT_TRUE(capture.Contains("Error: Unable to find the view type with name Controller::Camera::ViewType."));
    EXPECT_EQ(controller.CurrentViewType(), third);
    EXPECT_EQ(perspectives.size(), 2u);

    // The ragdoll view is a third-person view, not a first-person one.
    controller.SetViewType<Ragdoll>();
    EXPECT_FALSE(controller.IsFirstPersonView());
    EXPECT_EQ(perspectives.back(), false);
}

TEST_F(CameraControllerTest, AMissingOverlayCameraIsTolerated)
{
    Character c = MakeCharacter();
    // Built without the overlay camera. Entering first person, leaving it and detaching each deal
    // with the overlay, so each has to cope with a null one.
    CameraController& controller = MakeController(false);
    controller.AttachCharacter(c.locomotion);
    controller.SetFirstPersonView(true);
    controller.SetFirstPersonView(false);
    controller.AttachCharacter(nullptr);
    EXPECT_EQ(controller.FirstPersonCamera(), nullptr);
}

TEST_F(CameraControllerTest, FinishViewStandsAtThePointAndIgnoresLookInput)
{
    Character c = MakeCharacter();
    CameraController& controller = MakeController();
    controller.AttachCharacter(c.locomotion);
    // Starting in first person makes the finish view responsible for ending that state as well,
    // which IsFirstPersonView confirms.
    controller.SetFirstPersonView(true);
    Engine::Transform& point = world.CreateObject("Finish").GetTransform();
    point.SetPositionAndRotation(Vec3(4.0f, 5.0f, -6.0f), Math::Euler(15.0f, 200.0f, 0.0f));

    controller.ShowFinishView(point);
    EXPECT_NE(dynamic_cast<FinishViewType*>(controller.CurrentViewType()), nullptr);
    EXPECT_FALSE(controller.IsFirstPersonView());
    // Look input still arrives after the end of the match. The view must discard both the turn and
    // the look delta, or the camera would swing away from the point.
    controller.Move(90.0f, 30.0f, Vec2(5.0f, 5.0f));
    ExpectNear(controller.GetTransform().GetPosition(), Vec3(4.0f, 5.0f, -6.0f));
    EXPECT_LT(Math::Angle(controller.GetTransform().GetRotation(), point.GetRotation()), 0.01f);

    // The reset acts on the controller's own transform, even while the finish view is the current
    // one.
    controller.ResetPositionAndRotation();
    EXPECT_EQ(controller.GetTransform().GetPosition(), Vec3(0.0f));
}

// --- third person ---------------------------------------------------------------------------

TEST_F(CameraControllerTest, ThirdPersonOrbitsTheAnchorAndIsPulledInFrontOfAWall)
{
    Character c = MakeCharacter(Vec3(2.0f, 0.0f, 0.0f));
    CameraController& controller = MakeController();
    controller.AttachCharacter(c.locomotion);
    controller.SetViewType<ThirdPerson>();
    // Yaw 0, pitch 0: right +x, forward +z. Anchor (2, 1.5, 0); offset (0.5, 0, -3).
    controller.Move(0.0f, 0.0f, Vec2(0.0f));
    ExpectNear(controller.GetTransform().GetPosition(), Vec3(2.5f, 1.5f, -3.0f));

    // A wall across the line at z = -2 (front face at z = -1.75).
    Engine::SceneObject& wall = world.CreateObject("Wall");
    wall.GetTransform().SetPosition(Vec3(2.0f, 1.5f, -2.0f));
    wall.AddComponent<Engine::BoxCollider>().SetSize(Vec3(10.0f, 10.0f, 0.5f));
    controller.Move(0.0f, 0.0f, Vec2(0.0f));
    const Vec3 camera = controller.GetTransform().GetPosition();
    EXPECT_NEAR(camera.z, -1.75f + 0.2f, 1e-3f);   // on the surface, one radius off along its normal
    // Still on the anchor-to-desired line.
    const Vec3 line = Math::Normalized(Vec3(0.5f, 0.0f, -3.0f));
    // Dividing the camera's z by the line's z gives the distance along the line to that depth. At
    // z = -1.55 the camera is 1.55 / 3, about 0.52, of the way out, so its x is about 2.26: it is
    // pulled in along the line and not pushed straight forward.
    ExpectNear(camera, Vec3(2.0f, 1.5f, 0.0f) + line * ((camera.z - 0.0f) / line.z), 2e-3f);

    // A wall on another layer is not in the collision mask.
    world.DestroyImmediate(wall);
    Engine::SceneObject& other = world.CreateObject("Glass");
    other.SetLayer(5);
    other.GetTransform().SetPosition(Vec3(2.0f, 1.5f, -2.0f));
    other.AddComponent<Engine::BoxCollider>().SetSize(Vec3(10.0f, 10.0f, 0.5f));
    controller.Move(0.0f, 0.0f, Vec2(0.0f));
    // With nothing in the mask to hit, one Move puts the camera back at the full offset, without
    // easing.
    ExpectNear(controller.GetTransform().GetPosition(), Vec3(2.5f, 1.5f, -3.0f));
}

TEST_F(CameraControllerTest, ThirdPersonStaysOnTheCharactersSideOfAWallAtItsBack)
{
    // The character backs towards a wall until its capsule (radius 0.3) touches it; the camera
    // never ends up behind the wall, however close the wall is to the anchor.
    Character c = MakeCharacter();
    CameraController& controller = MakeController();
    controller.AttachCharacter(c.locomotion);
    controller.SetViewType<ThirdPerson>();
    // The gap is the distance from the anchor back to the wall. At 0.15 the camera's 0.2 m sphere
    // already overlaps the wall while still at the anchor, and the expected z of 0.05 lies ahead
    // of the anchor.
    for (const float gap : {1.0f, 0.5f, 0.35f, 0.3f, 0.15f}) {
        Engine::SceneObject& wall = world.CreateObject("Wall");
        // The box is 0.5 thick, so its centre goes 0.25 behind the gap to leave the front face at
        // exactly -gap.
        wall.GetTransform().SetPosition(Vec3(0.0f, 1.5f, -gap - 0.25f));
        wall.AddComponent<Engine::BoxCollider>().SetSize(Vec3(10.0f, 10.0f, 0.5f));
        controller.Move(0.0f, 0.0f, Vec2(0.0f));
        EXPECT_NEAR(controller.GetTransform().GetPosition().z, -gap + 0.2f, 2e-3f) << "gap " << gap;
        // Removed at once, so that the next gap is measured against its own wall alone.
        world.DestroyImmediate(wall);
    }
}

TEST_F(CameraControllerTest, RagdollFollowsTheSpineAndItsSkinChanges)
{
    Character c = MakeCharacter(Vec3(0.0f), true);
    CameraController& controller = MakeController(true, [](CameraController& cc) {
        auto* ragdoll = static_cast<Ragdoll*>(cc.m_ViewTypes[2].get());
        // The camera stands 2 m behind the spine at zero yaw and pitch, so a spine at (1, 0.3, 4)
        // puts it at (1, 0.3, 2).
        ragdoll->m_LookOffset = Vec3(0.0f, 0.0f, -2.0f);
    });
    controller.AttachCharacter(c.locomotion);
    controller.SetViewType<Ragdoll>();
    EXPECT_EQ(controller.FindViewType<Ragdoll>()->CharacterAnchor(), c.spine);

    // Only the bone moves and the character's root stays at the origin, so a view anchored to the
    // root would not follow.
    c.spine->SetPosition(Vec3(1.0f, 0.3f, 4.0f));   // the body fell
    controller.Move(0.0f, 0.0f, Vec2(0.0f));
    ExpectNear(controller.GetTransform().GetPosition(), Vec3(1.0f, 0.3f, 2.0f));

    // A new skin brings a new spine object; the skin change re-anchors the view.
    world.DestroyImmediate(c.spine->GetSceneObject());
    Engine::Transform& newSpine = world.CreateObject("spine", c.visual).GetTransform();
    newSpine.SetLocalPosition(Vec3(0.0f, 2.0f, 0.0f));
    // The animator has to bind the new bones before the event is raised, because the view looks
    // for its spine again while handling it.
    c.root->GetComponent<Engine::Animator>()->Rebind();
    // The skin argument is null: the event serves as a signal here, and the view must not need the
    // skin itself to find its anchor.
    EventHandler::Execute<Controller::Character::CharacterSkin*>(EventScope(*c.root), CharacterEvents::OnCharacterSkinChanged,
                                                                 nullptr);
    EXPECT_EQ(controller.FindViewType<Ragdoll>()->CharacterAnchor(), &newSpine);
}

// --- first person ---------------------------------------------------------------------------

TEST_F(CameraControllerTest, FirstPersonSitsAtTheHeadRestAndLeansByTheLookDownOffset)
{
    Character c = MakeCharacter(Vec3(1.0f, 0.0f, 0.0f), true);
    CameraController& controller = MakeController(true, [](CameraController& cc) {
        auto* first = static_cast<FirstPerson*>(cc.m_ViewTypes[0].get());
        first->m_AnchorOffset = Vec3(0.0f, 0.1f, 0.0f);
        first->m_LookDownOffset = Vec3(0.0f, 0.0f, 0.3f);
    });
    controller.AttachCharacter(c.locomotion);
    controller.SetViewType<FirstPerson>();
    auto* first = controller.FindViewType<FirstPerson>();
    EXPECT_EQ(first->CharacterAnchor(), c.head);
    // The rest position is in the model's frame, which is why its x is 0 although the character
    // stands at x = 1. The eye below is the same point in world space plus the anchor offset.
    ExpectNear(first->AnchorRestPosition(), Vec3(0.0f, HeadHeight, 0.0f));
    const Vec3 eye(1.0f, HeadHeight + 0.1f, 0.0f);

    // The head bobs with the walk cycle; the eye keeps to the rest position.
    c.head->SetLocalPosition(c.head->GetLocalPosition() + Vec3(0.0f, 0.05f, 0.02f));
    struct Case {
        float pitch;
        float lean;   // fraction of the look-down offset
    };
    // The lean grows with the downward pitch as pitch / 72, so 36 gives one half. Looking up gives
    // none, and 90 is stopped at the limit of 72, which gives the whole offset.
    const Case cases[] = {{-72.0f, 0.0f}, {0.0f, 0.0f}, {36.0f, 0.5f}, {72.0f, 1.0f}, {90.0f, 1.0f}};
    for (const Case& k : cases) {
        // Move adds to the angles, so without the reset each case would start from the pitch of
        // the one before.
        controller.ResetRotation();
        controller.Move(0.0f, k.pitch, Vec2(0.0f));
        // The offset is turned by the camera's rotation, so it has to be worked out after Move. At
        // a pitch of 72, 0.3 ahead becomes about 0.09 forward and 0.29 down.
        const Vec3 lean = controller.GetTransform().TransformDirection(Vec3(0.0f, 0.0f, 0.3f)) * k.lean;
        ExpectNear(controller.GetTransform().GetPosition(), eye + lean);
    }

    // Without shake the view holds still frame after frame.
    controller.ResetRotation();
    controller.Move(10.0f, 5.0f, Vec2(0.0f));
    const Quat held = controller.GetTransform().GetRotation();
    Advance(0.5f);
    controller.Move(0.0f, 0.0f, Vec2(0.0f));
    // Compared exactly: half a second without input must not let the rotation drift, not even by
    // rounding.
    EXPECT_EQ(controller.GetTransform().GetRotation(), held);
}

TEST_F(CameraControllerTest, FirstPersonEyeStaysAtTheHeadWhereverTheModelRootSits)
{
    // The model root may sit off the character's root (lowered to the feet, turned); the eye
    // must still rest at the head plus the offset, in the model's frame.
    struct Case {
        Vec3 visualPosition;
        float visualYaw;
    };
    // The cases are a model root in place, one lowered by 0.9, and one both shifted and turned by
    // 90 degrees.
    const Case cases[] = {{Vec3(0.0f), 0.0f}, {Vec3(0.0f, -0.9f, 0.0f), 0.0f}, {Vec3(0.3f, 0.2f, -0.4f), 90.0f}};
    for (const Case& k : cases) {
        Character c = MakeCharacter(Vec3(2.0f, 0.0f, -1.0f), true);
        c.visual->SetLocalPosition(k.visualPosition);
        c.visual->SetLocalRotation(Math::Euler(0.0f, k.visualYaw, 0.0f));
        CameraController& controller = MakeController(true, [](CameraController& cc) {
            static_cast<FirstPerson*>(cc.m_ViewTypes[0].get())->m_AnchorOffset = Vec3(0.0f, 0.1f, 0.2f);
        });
        controller.AttachCharacter(c.locomotion);
        controller.SetViewType<FirstPerson>();
        controller.Move(0.0f, 0.0f, Vec2(0.0f));
        // TransformDirection turns the offset without adding the model's position, which the
        // head's world position already contains. In the turned case (0, 0.1, 0.2) becomes (0.2,
        // 0.1, 0).
        const Vec3 eye = c.head->GetPosition() + c.visual->TransformDirection(Vec3(0.0f, 0.1f, 0.2f));
        ExpectNear(controller.GetTransform().GetPosition(), eye);
        // Both are removed before the next case makes its own, so a single controller and
        // character exist at a time.
        world.DestroyImmediate(controller.GetSceneObject());
        world.DestroyImmediate(*c.root);
    }
}

TEST_F(CameraControllerTest, FirstPersonKeepsTheNearPlaneOutOfAWall)
{
    Character c = MakeCharacter(Vec3(0.0f), true);
    CameraController& controller = MakeController(true, [](CameraController& cc) {
        auto* first = static_cast<FirstPerson*>(cc.m_ViewTypes[0].get());
        first->m_AnchorOffset = Vec3(0.0f, 0.0f, 0.3f);   // eye ahead of the head
        first->m_NearClipPlane = 0.1f;
    });
    controller.AttachCharacter(c.locomotion);
    controller.SetViewType<FirstPerson>();
    // The near plane is set on the view, which hands it to the real camera when it becomes active.
    EXPECT_FLOAT_EQ(controller.Camera()->m_NearClipPlane, 0.1f);
    controller.Move(0.0f, 0.0f, Vec2(0.0f));
    ExpectNear(controller.GetTransform().GetPosition(), Vec3(0.0f, HeadHeight, 0.3f));

    // Wall face at z = 0.35: the eye would sit 0.05 in front of it, closer than the near plane.
    Engine::SceneObject& wall = world.CreateObject("Wall");
    wall.GetTransform().SetPosition(Vec3(0.0f, HeadHeight, 0.6f));
    wall.AddComponent<Engine::BoxCollider>().SetSize(Vec3(4.0f, 4.0f, 0.5f));
    controller.Move(0.0f, 0.0f, Vec2(0.0f));
    // The wall face is at 0.6 - 0.25 = 0.35 and the sphere's centre stops at 0.30. The eye then
    // sits one near-plane distance further back, at 0.20, which leaves 0.15 to the wall, more than
    // the near plane's 0.1.
    const float sphereFront = 0.35f - 0.05f;   // the cast sphere's centre when it touches
    ExpectNear(controller.GetTransform().GetPosition(), Vec3(0.0f, HeadHeight, sphereFront - 0.1f), 2e-3f);
}

TEST_F(CameraControllerTest, FirstPersonShakeIsASmoothWobbleThatReplacesItself)
{
    Character c = MakeCharacter(Vec3(0.0f), true);
    CameraController& controller = MakeController(true, [](CameraController& cc) {
        // A speed above zero is what sets the wobble going in this test; the earlier first-person
        // test leaves it unset and its view holds still.
        static_cast<FirstPerson*>(cc.m_ViewTypes[0].get())->m_ShakeSpeed = 50.0f;
    });
    controller.AttachCharacter(c.locomotion);
    controller.SetViewType<FirstPerson>();
    auto* first = controller.FindViewType<FirstPerson>();
    float maxShake = 0.0f;
    for (int i = 0; i < 120; ++i) {
        // The world steps before Move, so each Move sees a later time and with it a new value of
        // the wobble.
        world.Step(Frame);
        controller.Move(0.0f, 0.0f, Vec2(0.0f));
        const Vec3 shake = first->CurrentShake();
        // The angles are the player's (zero) plus this frame's wobble only.
        EXPECT_NEAR(first->Yaw(), shake.x, 1e-4f);
        // The x part of the shake is yaw and the y part is pitch. If the last frame's wobble were
        // not taken out before adding the new one, the angles would drift away from these values.
        EXPECT_NEAR(first->Pitch(), shake.y, 1e-4f);
        EXPECT_EQ(shake.z, 0.0f);
        maxShake = std::max({maxShake, std::abs(shake.x), std::abs(shake.y)});
    }
    // A shake of zero in every frame would satisfy the checks in the loop, so the largest one must
    // be above zero; the next line bounds it at 10 degrees.
    EXPECT_GT(maxShake, 0.0f);
    EXPECT_LE(maxShake, 10.0f);
}

// --- crouching ------------------------------------------------------------------------------

TEST_F(CameraControllerTest, CrouchingEasesTheAnchorOffsetAndBackWithoutStackingListeners)
{
    Character c = MakeCharacter();
    CameraController& controller = MakeController(true, [](CameraController& cc) {
        auto* third = static_cast<ThirdPerson*>(cc.m_ViewTypes[1].get());
        // Added to the anchor offset while crouching: the standing height of 1.5 becomes 1.0.
        third->m_CrouchOffset = Vec3(0.0f, -0.5f, 0.0f);
    });
    controller.AttachCharacter(c.locomotion);
    controller.SetViewType<ThirdPerson>();
    // Enabled again after a round trip: still one listener.
    controller.SetViewType<FirstPerson>();
    controller.SetViewType<ThirdPerson>();
    auto* third = controller.FindViewType<ThirdPerson>();
    // Leaving a view has to remove its listener. If a second one piled up after the round trip,
    // each crouch would start two tweens on the same offset.
    EXPECT_EQ(EventHandler::ListenerCount(EventScope(*c.root), CharacterEvents::OnCharacterAbilityActive), 1u);

    // These abilities are never added to the character. The event alone drives the view, which
    // tells a crouch from a jump by the class of the ability it is passed.
    Controller::Character::Abilities::HeightChange crouch;
    Controller::Character::Abilities::Jump jump;
    auto raise = [&](Controller::Character::Abilities::Ability& ability, bool start) {
        EventHandler::Execute<Controller::Character::Abilities::Ability*, bool>(
            EventScope(*c.root), CharacterEvents::OnCharacterAbilityActive, &ability, start);
    };
    const Vec3 standing(0.0f, 1.5f, 0.0f), crouched(0.0f, 1.0f, 0.0f);

    raise(jump, true);   // only a height change moves the anchor
    EXPECT_EQ(tweens.RunningCount(), 0u);
    raise(crouch, true);
    EXPECT_EQ(tweens.RunningCount(), 1u);
    // The ease is still under way at 0.15 s and must be over by 0.35 s, so the first reading falls
    // between the two heights and the second at the end.
    Advance(0.15f);
    EXPECT_LT(third->AnchorOffset().y, standing.y);
    EXPECT_GT(third->AnchorOffset().y, crouched.y);
    Advance(0.2f);
    ExpectNear(third->AnchorOffset(), crouched);

    raise(crouch, false);
    // Standing up takes the same easing back, and the offset must return to its starting value and
    // not to a sum of offsets.
    Advance(0.35f);
    ExpectNear(third->AnchorOffset(), standing);

    // The inactive first-person view does not listen.
    raise(crouch, true);
    // The one tween belongs to the third-person view; a second would mean the first-person view
    // had answered too.
    EXPECT_EQ(tweens.RunningCount(), 1u);
}

// --- the switch button and the saved perspective --------------------------------------------

TEST_F(CameraControllerTest, SwitchButtonTogglesAndSavesThePerspectiveExceptWhileDeadOrFinished)
{
    // With nothing saved yet, the perspective reads as first person.
    EXPECT_TRUE(CameraController::FirstPersonSaved());   // fresh install
    Character c = MakeCharacter();
    CameraController& controller = MakeController();
    controller.AttachCharacter(c.locomotion);

    Engine::SceneObject& hud = world.CreateObject("Switch");
    // The object stays inactive until the button exists, so that the switcher finds it when it
    // wakes and can attach its click listener.
    hud.SetActive(false);
    auto& button = hud.AddComponent<Engine::Button>();
    auto& switcher = hud.AddComponent<Controller::Camera::CameraSwitchButton>();
    hud.SetActive(true);
    EXPECT_EQ(switcher.Button(), &button);

    // No view active -> first person; then it alternates.
    switcher.OnClickSwitch();
    EXPECT_TRUE(controller.IsFirstPersonView());
    EXPECT_TRUE(Game::SaveManager::IsFirstPersonSaved());
    // From here the clicks go through the button itself, which also proves that the listener is
    // attached.
    button.Click();
    EXPECT_TRUE(controller.IsViewType<ThirdPerson>());
    EXPECT_FALSE(Game::SaveManager::IsFirstPersonSaved());
    button.Click();
    EXPECT_TRUE(controller.IsFirstPersonView());
    EXPECT_TRUE(Game::SaveManager::IsFirstPersonSaved());

    // Dead (the ragdoll asks the rig): the ragdoll view holds; neither the view nor the saved
    // choice changes. Revived: the saved perspective comes back.
    Controller::Character::ICameraRig* rig = Controller::Character::ICameraRig::Current();
    ASSERT_EQ(rig, &controller);
    // Setting the ragdoll view leaves the saved perspective alone. Only a switch by the player
    // writes it.
    rig->SetRagdollView();
    button.Click();
    EXPECT_TRUE(controller.IsViewType<Ragdoll>());
    EXPECT_TRUE(Game::SaveManager::IsFirstPersonSaved());
    // Reviving reads the saved choice, so this works only because the click made while dead did
    // not overwrite it.
    rig->SetFirstPersonView(rig->IsFirstPersonSaved());
    EXPECT_TRUE(controller.IsFirstPersonView());

    // The game is decided: the finish view holds under the finish window as well.
    Engine::Transform& finish = world.CreateObject("Finish").GetTransform();
    finish.SetPosition(Vec3(5.0f, 3.0f, 5.0f));
    // The rig leaves first person here, yet the save must still say first person, since the finish
    // view is not the player's choice.
    rig->ShowFinishView(finish);
    button.Click();
    EXPECT_TRUE(controller.IsViewType<FinishViewType>());
    ExpectNear(controller.GetTransform().GetPosition(), Vec3(5.0f, 3.0f, 5.0f));
    EXPECT_TRUE(Game::SaveManager::IsFirstPersonSaved());

    world.DestroyImmediate(hud);   // the click listener goes with it
    // The saved perspective does not live in the button, so it outlasts the HUD object.
    EXPECT_EQ(controller.IsFirstPersonSaved(), true);
}

} // namespace
} // namespace CameraTest
