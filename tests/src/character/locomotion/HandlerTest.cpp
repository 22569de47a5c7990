// Locomotion handlers: the base clock (Move -> abilities -> step), the player's input, look and
// camera passes, the movement types, and the player input's dead and paused states.
#include "LocomotionTestSupport.h"

#include "src/character/CameraRig.h"
#include "src/character/DamageData.h"
#include "src/character/EventNames.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/input/ILookSource.h"
#include "src/character/input/PlayerInput.h"
#include "src/character/locomotion/PlayerLocomotionHandler.h"
#include "src/core/EventHandler.h"

#include "engine/math/Math.h"

#include <map>
#include <string>
#include <vector>

using namespace LocomotionTest;
using Controller::CharacterEvents;
using Controller::Character::CharacterLocomotionHandler;
using Controller::Character::ICameraRig;
using Controller::Character::ILookSource;
using Controller::Character::PlayerInput;
using Controller::Character::PlayerLocomotionHandler;

namespace {

// Axis values the test sets; reached through the real PlayerInput front (enabled check).
class ScriptedInput final : public PlayerInput {
public:
    // The transparent comparator lets find take the string_view from GetAxisRawInternal without
    // building a std::string for the lookup.
    std::map<std::string, float, std::less<>> axes;

protected:
    float GetAxisRawInternal(std::string_view name) override
    {
        // An axis the test did not set reads as 0, so a test lists just the axes it moves.
        auto it = axes.find(name);
        return it == axes.end() ? 0.0f : it->second;
    }
    bool GetButtonInternal(std::string_view) override { return false; }
    bool GetButtonDownInternal(std::string_view) override { return false; }
    bool GetButtonUpInternal(std::string_view) override { return false; }
};

class CameraMoves final : public ICameraRig {
public:
    // Registration follows the object's lifetime. As a member of the derived fixture it is
    // unregistered before the LocomotionScene base is torn down.
    CameraMoves() { Register(this); }
    ~CameraMoves() override { Unregister(this); }
    std::vector<Vec3> moves;   // yaw, pitch, |look delta|

    void AttachCharacter(Controller::Character::BaseCharacter*) override {}
    void SetFirstPersonView(bool) override {}
    // Stays true even after ThirdPerson() below, which announces the new perspective through an
    // event and leaves this answer alone.
    bool IsFirstPersonView() const override { return true; }
    bool IsFirstPersonSaved() const override { return true; }
    void ResetRotation() override {}
    void Move(float yaw, float pitch, const Vec2& look) override { moves.push_back({yaw, pitch, glm::length(look)}); }
    void ShowFinishView(const Transform&) override {}
    std::span<const HumanBone> FirstPersonHiddenBones() const override { return {}; }
};

class LocomotionHandlers : public LocomotionScene {
protected:
    // The two pointers refer to components that belong to the character's scene object, so they
    // must not be used once ch.root is destroyed.
    struct Player {
        Character ch;
        ScriptedInput* input = nullptr;
        PlayerLocomotionHandler* handler = nullptr;
    };
    Player MakePlayer(const Vec3& position = {0, 0, 0})
    {
        // The callback fills the two locals while MakeCharacter runs, and they are copied into the
        // result after it returns.
        Player p;
        ScriptedInput* input = nullptr;
        PlayerLocomotionHandler* handler = nullptr;
        p.ch = MakeCharacter(position, [&](CharacterLocomotion& l) {
            input = &l.GetSceneObject().AddComponent<ScriptedInput>();
            handler = &l.GetSceneObject().AddComponent<PlayerLocomotionHandler>();
        });
        p.input = input;
        p.handler = handler;
        return p;
    }
    // Puts the character into third person the way the game's events do: first a look source to
    // aim by, then the change of perspective.
    void ThirdPerson(Character& ch, float cameraYaw)
    {
        SceneObject& camera = world.CreateObject("Camera");
        // The 20 degrees of pitch must not leak into the heading: the tests expect targets built
        // from cameraYaw and the stick alone.
        camera.GetTransform().SetRotation(Math::Euler(20, cameraYaw, 0));   // pitched down too
        auto* look = &camera.AddComponent<StaticLook>();
        Corekit::EventHandler::Execute<ILookSource*>(Corekit::EventScope(*ch.root),
                                                     CharacterEvents::OnCharacterAttachLookSource, look);
        // The flag says whether the view is first person, so false selects third person.
        Corekit::EventHandler::Execute(Corekit::EventScope(*ch.root), CharacterEvents::OnPerspectiveChanged, false);
    }
    CameraMoves camera;
};

// An automatic ability that records the step order and takes over the displacement.
class StepProbe final : public Controller::Character::Abilities::Ability {
public:
    // Belongs to the test and must be set before the first step, because UpdateAbility writes
    // through it unchecked.
    std::vector<Vec2>* seenInput = nullptr;
    Vec3 replace{0.0f};
    void UpdateAbility() override { seenInput->push_back(Locomotion()->InputVector()); }
    // Overwrites the displacement the locomotion has worked out, so the body's path shows whether
    // abilities run after that calculation.
    void UpdatePosition() override { Locomotion()->SetMovementDirection(replace); }
};

} // namespace

// Checks the order within a physics step through its effects: the probe's log counts the ability
// updates, and the body's path shows whose displacement was applied last.
TEST_F(LocomotionHandlers, BaseHandlerFeedsTheStepThenAbilitiesThenTheLocomotion)
{
    Floor();
    std::vector<Vec2> seen;
    CharacterLocomotionHandler* handler = nullptr;
    Character ch = MakeCharacter({0, 0, 0}, [&](CharacterLocomotion& l) {
        auto& abilities = l.GetSceneObject().AddComponent<Controller::Character::Abilities::CharacterAbilities>();
        auto probe = std::make_unique<StepProbe>();
        // An automatic start means the test never has to start the probe itself.
        probe->m_StartType = Controller::Character::Abilities::Ability::AbilityStartType::Automatic;
        probe->seenInput = &seen;
        probe->replace = {0.01f, 0, 0};
        abilities.m_Abilities.push_back(std::move(probe));
        handler = &l.GetSceneObject().AddComponent<CharacterLocomotionHandler>();
    });
    // Set after the components exist but before the first step, so the handler has to pick the
    // heading up from the body rather than start at 0.
    ch.root->GetTransform().SetRotation(Math::Euler(0, 30, 0));
    Steps(10);
    EXPECT_NEAR(handler->Yaw(), 30.0f, 1e-3f) << "the heading starts from the body's";
    EXPECT_NEAR(ch.locomotion->Yaw(), 30.0f, 1e-3f);
    ASSERT_EQ(seen.size(), 10u) << "the abilities run once per physics step";
    // Ten steps of 0.01 m give 0.1 m; gravity and the throttle play no part in x.
    EXPECT_NEAR(ch.body->GetPosition().x, 0.1f, 1e-4f) << "their UpdatePosition has the last word";

    // No step follows this call, so both yaw checks see the effect of Rotate itself.
    handler->Rotate(120.0f);
    EXPECT_FLOAT_EQ(handler->Yaw(), 120.0f);
    EXPECT_FLOAT_EQ(ch.locomotion->Yaw(), 120.0f) << "turned at once";
}

// Look input is applied to the heading once per physics step, while the camera gets one call per
// frame with the sum of what those steps applied.
TEST_F(LocomotionHandlers, FirstPersonLookTurnsTheCharacterPerStepAndTheCameraOncePerFrame)
{
    Floor();
    Player p = MakePlayer();
    p.input->axes = {{"Mouse X", 3.0f}, {"Mouse Y", 1.0f}, {"Vertical", 1.0f}};
    // Physics steps run before the frame's updates: a frame's input drives the next frame's steps.
    world.Step(Step);
    // The input was read after this frame's physics step, so the heading has not moved yet,
    // although the camera has already had its first call.
    EXPECT_EQ(p.handler->Yaw(), 0.0f);
    world.Step(Step);   // one physics step
    EXPECT_NEAR(p.handler->Yaw(), 3.0f, 1e-4f);
    ASSERT_EQ(camera.moves.size(), 2u);
    EXPECT_NEAR(camera.moves[1].x, 3.0f, 1e-4f);
    EXPECT_NEAR(camera.moves[1].y, -1.0f, 1e-4f) << "vertical look inverted for the camera";
    EXPECT_EQ(camera.moves[1].z, 0.0f);

    world.Step(2 * Step);   // two physics steps apply the frame's look input twice
    // The heading was 3 and two steps add 3 each, giving 9. Pitch gains 1 per step over three
    // steps, giving 3.
    EXPECT_NEAR(p.handler->Yaw(), 9.0f, 1e-4f);
    EXPECT_NEAR(p.handler->Pitch(), 3.0f, 1e-4f);
    ASSERT_EQ(camera.moves.size(), 3u);
    // One call carries both steps: 2 x 3 = 6 of yaw and 2 x -1 = -2 of pitch.
    EXPECT_NEAR(camera.moves[2].x, 6.0f, 1e-4f);
    EXPECT_NEAR(camera.moves[2].y, -2.0f, 1e-4f);
    EXPECT_NEAR(p.ch.locomotion->Yaw(), 9.0f, 1e-3f);
    EXPECT_EQ(p.ch.locomotion->InputVector(), Vec2(0, 1)) << "first person passes the stick through";

    // The earlier frames were whole multiples of Step, so half a step is too little to trigger
    // physics.
    world.Step(Step * 0.5f);   // a frame without a physics step hands nothing to the camera
    EXPECT_NEAR(camera.moves.back().x, 0.0f, 1e-6f);
}

// Without a stick direction there is no target heading, so the character stays at 0 although the
// camera faces 90 and the mouse keeps moving.
TEST_F(LocomotionHandlers, ThirdPersonKeepsTheHeadingWithTheStickReleased)
{
    Floor();
    Player p = MakePlayer();
    ThirdPerson(p.ch, 90.0f);
    p.input->axes = {{"Mouse X", 5.0f}};
    Steps(20);
    EXPECT_NEAR(p.handler->Yaw(), 0.0f, 1e-4f) << "the look input only moves the camera";
    EXPECT_NEAR(camera.moves.back().x, 5.0f, 1e-4f);
    EXPECT_EQ(p.ch.locomotion->InputVector(), Vec2(0, 0));
}

TEST_F(LocomotionHandlers, ThirdPersonTurnsTowardsTheCameraRelativeStickAndWalksForward)
{
    Floor();
    Player p = MakePlayer();
    ThirdPerson(p.ch, 45.0f);
    // Mouse movement is added to show that it does not shift the target heading, which depends on
    // the camera's yaw and the stick.
    p.input->axes = {{"Horizontal", 1.0f}, {"Mouse X", 4.0f}};
    world.Step(Step);   // the input is read after this frame's step
    // Target heading: the camera's heading (45) plus the stick's (right: 90) = 135.
    float expected = 0.0f;
    for (int i = 0; i < 5; ++i) {
        world.Step(Step);
        // Each step closes 5 x 0.02 = 0.1 of the remaining gap: 13.5 after the first step, then
        // 13.5 + 121.5 x 0.1 = 25.65.
        expected += (135.0f - expected) * 5.0f * Step;   // slerp by rotation speed x step
        EXPECT_NEAR(p.handler->Yaw(), expected, 0.05f) << "step " << i;
    }
    EXPECT_EQ(p.ch.locomotion->InputVector(), Vec2(0, 1)) << "never strafes";
    // After 100 more steps a tenth of the gap has been closed so often that practically nothing is
    // left of it.
    Steps(100);
    EXPECT_NEAR(Math::EulerAngles(p.ch.body->GetRotation()).y, 135.0f, 0.5f);
    const Vec3 from = p.ch.body->GetPosition();
    Steps(100);
    const Vec3 walked = p.ch.body->GetPosition() - from;
    // At heading 135 the path splits evenly into +x and -z: 0.67 x 2 x 0.707 is about 0.94 m on
    // either axis.
    EXPECT_GT(walked.x, 0.9f) << "walks along its heading (0.67 m/s for 2 s)";
    EXPECT_NEAR(walked.z, -walked.x, 0.02f);
}

TEST_F(LocomotionHandlers, ThirdPersonTurnsTheShortWayInSignedSteps)
{
    // Camera heading and stick -> the heading walked along; the first step covers rotation
    // speed x step of the shortest turn, handed over as a change within -180..180.
    struct Case {
        float cameraYaw;
        Vec2 stick;
        float turn;   // shortest turn from heading 0 to the target
    } cases[] = {
        {0.0f, {-1, 0}, -90.0f},    // left
        {90.0f, {0, -1}, -90.0f},   // towards the camera: -x
        {-60.0f, {0, 1}, -60.0f},   // along the camera
        {30.0f, {1, 1}, 75.0f},     // diagonal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "camera " << c.cameraYaw << ", stick " << c.stick.x << ", " << c.stick.y);
        BoxCollider& floor = Floor();
        Player p = MakePlayer();
        ThirdPerson(p.ch, c.cameraYaw);
        p.input->axes = {{"Horizontal", c.stick.x}, {"Vertical", c.stick.y}};
        world.Step(Step);   // the input is read after this frame's step
        world.Step(Step);
        // A left turn has to show up as -90 x 0.1 = -9, not as 351, so the handler's yaw is
        // compared with its sign.
        EXPECT_NEAR(p.handler->Yaw(), c.turn * 5.0f * Step, 0.05f);
        Steps(100);
        // The body's euler yaw may come back as 270 for a heading of -90, so the difference is
        // taken as an angle.
        EXPECT_NEAR(Math::DeltaAngle(Math::EulerAngles(p.ch.body->GetRotation()).y, c.turn), 0.0f, 0.5f);
        // The next case needs a character that starts at heading 0 again, so this one goes
        // together with its floor.
        world.DestroyImmediate(*p.ch.root);
        world.DestroyImmediate(floor.GetSceneObject());
    }
}

// Death shuts the input front, not the locomotion. The character starts 5 m up without a floor, so
// continued stepping shows as a fall.
TEST_F(LocomotionHandlers, ADeadPlayerReadsNoInputButKeepsStepping)
{
    Player p = MakePlayer({0, 5, 0});
    p.input->axes = {{"Vertical", 1.0f}, {"Mouse X", 2.0f}};
    Corekit::EventHandler::Execute(Corekit::EventScope(*p.ch.root), CharacterEvents::OnCharacterDeath,
                                   Controller::Character::DamageData{});
    EXPECT_FALSE(p.input->IsEnabled());
    // The scripted axis still holds 1, so the 0 comes from the enabled check in front of it.
    EXPECT_EQ(p.input->GetAxisRaw("Vertical"), 0.0f);
    Steps(10);
    EXPECT_EQ(p.handler->Yaw(), 0.0f);
    EXPECT_EQ(p.ch.locomotion->InputVector(), Vec2(0, 0));
    EXPECT_LT(p.ch.body->GetPosition().y, 5.0f) << "gravity still runs";

    Corekit::EventHandler::Execute(Corekit::EventScope(*p.ch.root), CharacterEvents::OnCharacterRevive);
    EXPECT_TRUE(p.input->IsEnabled());
    // The axes were not touched in between, so the old value is readable again as soon as the
    // input is enabled.
    EXPECT_EQ(p.input->GetAxisRaw("Vertical"), 1.0f);
}

// Death and pause silence the input independently, and it is enabled again when neither holds.
// Both orders are tried: a revival inside a pause, then a death inside a pause.
TEST_F(LocomotionHandlers, ARevivalDuringAPauseStaysSilentUntilThePauseEnds)
{
    Player p = MakePlayer();
    p.input->axes = {{"Vertical", 1.0f}};
    const auto scope = Corekit::EventScope(*p.ch.root);
    Corekit::EventHandler::Execute(scope, CharacterEvents::OnCharacterDeath, Controller::Character::DamageData{});
    p.input->SetPaused(true);   // round over
    Corekit::EventHandler::Execute(scope, CharacterEvents::OnCharacterRevive);   // respawn
    // The revival lifted one of the two reasons; the pause still holds.
    EXPECT_FALSE(p.input->IsEnabled());
    EXPECT_EQ(p.input->GetAxisRaw("Vertical"), 0.0f);
    p.input->SetPaused(false);   // next round
    EXPECT_TRUE(p.input->IsEnabled());
    p.input->SetPaused(true);
    Corekit::EventHandler::Execute(scope, CharacterEvents::OnCharacterDeath, Controller::Character::DamageData{});
    p.input->SetPaused(false);   // dead players stay silent
    EXPECT_FALSE(p.input->IsEnabled());
}
