// The bot's look source, the capsule positioner and the third-person input rule.
#include "LocomotionTestSupport.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CharacterSkin.h"
#include "src/character/EventNames.h"
#include "src/character/NpcCharacter.h"
#include "src/character/input/ILookSource.h"
#include "src/character/input/LocalLookSource.h"
#include "src/character/locomotion/CapsuleColliderPositioner.h"
#include "src/character/network/NetworkCharacter.h"
#include "src/core/EventHandler.h"

#include "engine/math/Math.h"

#include <cmath>

using namespace LocomotionTest;
using Controller::CharacterEvents;
using Controller::Character::CharacterSkin;
using Controller::Character::ILookSource;
using Controller::Character::LocalLookSource;

namespace {

// These tests drive a scripted character without loading authored templates. MakeBot adds a look
// source, a network component and a capsule positioner to the character from LocomotionScene, and
// the tests then raise character events scoped to its root. A skin event makes the look source
// attach itself to the locomotion, a height event makes the positioner resize the capsule, and
// Initialize decides whether the look source stays. The last test needs no scene and calls the
// third-person movement type directly.
class LookAndHeight : public LocomotionScene {
protected:
    struct Bot {
        Character ch;
        LocalLookSource* look = nullptr;
        Controller::Network::NetworkCharacter* network = nullptr;
    };
    Bot MakeBot()
    {
        Bot b;
        // The callback runs while the root is still inactive, so these components are in place
        // before SetActive(true). Child 0 is the collider object, which MakeCharacter has already
        // created, so the positioner ends up beside the capsule it adjusts.
        b.ch = MakeCharacter({2, 0, 3}, [&](CharacterLocomotion& l) {
            SceneObject& o = l.GetSceneObject();
            o.AddComponent<Controller::Character::NpcCharacter>();
            b.network = &o.AddComponent<Controller::Network::NetworkCharacter>();
            b.look = &o.AddComponent<LocalLookSource>();
            o.GetTransform().GetChild(0)->GetSceneObject().AddComponent<Controller::Character::CapsuleColliderPositioner>();
        });
        // A yaw of 90 degrees turns the forward axis from +Z to +X, which is why the first test
        // expects a look direction of (1, 0, 0).
        b.ch.root->GetTransform().SetRotation(Math::Euler(0, 90, 0));
        return b;
    }
    // Raises the skin event with a null skin, the case of a character that has no humanoid skin to
    // look from.
    void SkinChanged(Character& ch)
    {
        Corekit::EventHandler::Execute<CharacterSkin*>(Corekit::EventScope(*ch.root), CharacterEvents::OnCharacterSkinChanged,
                                                       nullptr);
    }
};

} // namespace

TEST_F(LookAndHeight, ABotWithoutAHumanoidSkinLooksFromItsRootAndAnnouncesItself)
{
    Bot b = MakeBot();
    b.network->Initialize(false);   // a bot: the look source stays
    // Initialize alone attaches nothing; the source announces itself only once the skin event
    // arrives.
    EXPECT_EQ(b.ch.locomotion->LookSource(), nullptr);
    SkinChanged(b.ch);
    ILookSource* look = b.ch.locomotion->LookSource();
    ASSERT_EQ(look, static_cast<ILookSource*>(b.look));
    EXPECT_EQ(look->SourceObject(), b.ch.root);
    EXPECT_EQ(look->GetLookPosition(), Vec3(2, 1, 3)) << "root plus the unrotated offset";
    EXPECT_NEAR(Math::Distance(look->GetLookDirection(), Vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_EQ(look->LookDistance(), 1000.0f);
}

TEST_F(LookAndHeight, TheOwnedPlayerLetsTheCameraLookAndTheLocomotionForgetsAGoneSource)
{
    Bot b = MakeBot();
    SkinChanged(b.ch);
    ASSERT_NE(b.ch.locomotion->LookSource(), nullptr);
    b.network->Initialize(true);   // owned: the camera is the look source
    world.Step(Step);              // destruction takes effect at the end of the frame
    // The source is looked up again because b.look points to a component that is gone after the
    // step.
    EXPECT_EQ(b.ch.root->GetComponent<LocalLookSource>(), nullptr);
    EXPECT_EQ(b.ch.locomotion->LookSource(), nullptr);
}

TEST_F(LookAndHeight, ASourceLeavingForTheCameraNoLongerAnnouncesItself)
{
    Bot b = MakeBot();
    b.network->Initialize(true);   // owned: the source goes at the end of the frame
    auto& camera = world.CreateObject("Camera").AddComponent<StaticLook>();
    Corekit::EventHandler::Execute<ILookSource*>(Corekit::EventScope(*b.ch.root), CharacterEvents::OnCharacterAttachLookSource,
                                                 &camera);
    // The source component still exists here, as its destruction waits for the step. It must
    // already ignore the event, or it would take the camera's place.
    SkinChanged(b.ch);   // dressed in the same frame
    EXPECT_EQ(b.ch.locomotion->LookSource(), static_cast<ILookSource*>(&camera));
    world.Step(Step);
    EXPECT_EQ(b.ch.root->GetComponent<LocalLookSource>(), nullptr);
    // Checked again after the step, since the old source's destruction must not clear a look
    // source that belongs to the camera.
    EXPECT_EQ(b.ch.locomotion->LookSource(), static_cast<ILookSource*>(&camera));
}

TEST_F(LookAndHeight, HeightChangesKeepTheCapsuleBottomInPlace)
{
    Bot b = MakeBot();
    for (const float amount : {-0.8f, 0.8f, -0.3f}) {
        SCOPED_TRACE(amount);
        // Both values are read anew in each round, so the changes add up: the height goes 1.8,
        // 1.0, 1.8, 1.5 and the centre 0.9, 0.5, 0.9, 0.75, with the bottom staying at 0.
        const float height = b.ch.capsule->GetHeight();
        const float bottom = b.ch.capsule->GetCenter().y - height * 0.5f;
        Corekit::EventHandler::Execute(Corekit::EventScope(*b.ch.root), CharacterEvents::OnHeightChangeAdjustHeight, amount);
        EXPECT_NEAR(b.ch.capsule->GetHeight(), height + amount, 1e-6f);
        EXPECT_NEAR(b.ch.capsule->GetCenter().y - b.ch.capsule->GetHeight() * 0.5f, bottom, 1e-6f);
    }
}

TEST_F(LookAndHeight, ThirdPersonAlwaysWalksForwardWithTheStickDeflectionAsSpeed)
{
    Controller::Character::MovementTypes::ThirdPerson third;
    // The deflection moves into y and x is 0. A half diagonal (0.5, 0.5) gives its length, about
    // 0.71, while a full one (1, 1) gives 1 and not 1.41. Even so, (2, 0) keeps its 2, so the
    // result isn't simply clamped to 1.
    struct Case {
        Vec2 stick;
        float forward;
    } cases[] = {{{1, 1}, 1.0f}, {{1, 0}, 1.0f}, {{-1, 0}, 1.0f}, {{0, -1}, 1.0f}, {{0.5f, 0.5f}, std::sqrt(0.5f)},
                 {{0, 0}, 0.0f}, {{2, 0}, 2.0f}};
    for (const Case& c : cases) {
        const Vec2 v = third.GetInputVector(c.stick);
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_NEAR(v.y, c.forward, 1e-6f) << c.stick.x << ", " << c.stick.y;
    }
}
