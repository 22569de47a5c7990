// The authored player and bot templates on a small course: they stand, walk at the authored
// speed from the keyboard, climb a ramp and a step, fall off an edge and land; a dressed bot
// looks from its skin's chest; one that falls out of the map is put back.
#include "support/InputEvents.h"
#include "src/character/input/PlayerInput.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/character/locomotion/CharacterLocomotionHandler.h"
#include "src/character/BaseCharacter.h"
#include "src/character/CharacterSkin.h"
#include "src/character/input/ILookSource.h"
#include "src/game/RespawnTrigger.h"
#include "src/game/SkinData.h"

#include "../../game/GameTestSupport.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace Engine;
using Controller::Character::BaseCharacter;
using Controller::Character::CharacterLocomotion;

namespace {

// The authored character templates run here in a full world with physics, animation and input,
// stepped at 60 Hz. Each test builds its course from boxes, spawns a template, then sends key
// events or moves the character by hand and reads the result from its locomotion. Positions are
// compared with heights worked out from the box sizes. The replay test also builds separate worlds
// and feeds them a recorded input file, expecting identical results.
class TemplateLocomotion : public ::testing::Test {
protected:
    TemplateLocomotion() : store(FIVEFOLD_ASSETS_DIR)
    {
        // The types are registered before any template or skin is loaded from the store.
        GameTest::RegisterAllTypes();
        world.AddSystem(animation);
        world.AddSystem(input);
        input.LoadLayouts(store);
    }
    // The world is declared first and destroyed last, so the systems are taken out while they
    // still exist.
    ~TemplateLocomotion() override
    {
        world.RemoveSystem(input);
        world.RemoveSystem(animation);
    }

    void Box(const Vec3& center, const Vec3& size, const Quat& rotation = Quat(1, 0, 0, 0))
    {
        SceneObject& o = world.CreateObject("Box");
        o.GetTransform().SetPosition(center);
        o.GetTransform().SetRotation(rotation);
        o.AddComponent<BoxCollider>().SetSize(size);
    }
    // The yaw, in degrees, is applied both as the object's rotation and through TurnTo. The
    // standing test reads it back from the locomotion and from its handler.
    BaseCharacter& Spawn(const char* path, const Vec3& at, float yaw = 0.0f)
    {
        const Template* t = store.LoadTemplate(path);
        EXPECT_NE(t, nullptr);
        SceneObject& o = world.Instantiate(t->GetRoot(), at, Math::Euler(0, yaw, 0));
        auto* character = o.GetComponent<BaseCharacter>();
        character->TurnTo(yaw);
        return *character;
    }
    void Key(SDL_Scancode code, bool down) { TestSupport::SendKey(input, code, down); }
    void Seconds(float s)
    {
        // Adding 0.5 rounds to the nearest whole step, so a product just below a whole number
        // doesn't lose one: 0.1 s gives 6 steps and 0.2 s gives 12.
        for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) {
            world.Step(1.0f / 60.0f);
        }
    }
    static Vec3 Feet(BaseCharacter& c) { return c.Locomotion()->Position(); }

    World world;
    // Physics is built on the world, so it must be declared after it.
    PhysicsWorld physics{world};
    AnimationSystem animation;
    Input input;
    AssetStore store;
    Log::ScopedCapture log;
};

} // namespace

TEST_F(TemplateLocomotion, BothTemplatesStandStillOnTheGround)
{
    // The box is centred at -0.5 and 1 m high, which puts its top at 0, the height both characters
    // must come to rest at.
    Box({0, -0.5f, 0}, {40, 1, 40});
    BaseCharacter& player = Spawn("Characters/Player", {0, 0, 0});
    BaseCharacter& bot = Spawn("Characters/Bot", {3, 0.5f, 0}, 90.0f);   // dropped from half a metre
    ASSERT_NE(player.Locomotion(), nullptr);
    ASSERT_NE(player.LocomotionHandler(), nullptr);
    ASSERT_NE(bot.Locomotion(), nullptr);
    Seconds(2.0f);
    for (BaseCharacter* c : {&player, &bot}) {
        EXPECT_TRUE(c->Locomotion()->IsGrounded());
        EXPECT_NEAR(Feet(*c).y, 0.0f, 0.02f);
        EXPECT_LT(Math::Magnitude(c->Locomotion()->Velocity()), 0.05f);
    }
    EXPECT_NEAR(Feet(player).x, 0.0f, 1e-3f);
    EXPECT_NEAR(Feet(bot).x, 3.0f, 1e-3f);
    EXPECT_NEAR(bot.Locomotion()->Yaw(), 90.0f, 1e-2f);
    EXPECT_NEAR(bot.LocomotionHandler()->Yaw(), 90.0f, 1e-2f);
}

TEST_F(TemplateLocomotion, ThePlayerWalksAtAShootersPaceUpARampAndAStep)
{
    Box({0, -0.5f, 0}, {10, 1, 60});
    Box({0, 0.075f, 8.5f}, {10, 0.15f, 3});   // a 15 cm step from z = 7 to 10
    // A 15 degree ramp from z = 14 rising to about 1.3 m at z = 19, then a landing.
    const float rise = 5.0f * std::tan(15.0f * Math::Deg2Rad);
    // The negative pitch lifts the +Z end. The slab's top starts about 1 cm above the ground near
    // z = 14, passes 0.68 m at its middle and ends near 1.33 m, just under the landing's 1.34 m,
    // so no tall lip blocks the way.
    Box({0, rise * 0.5f - 0.25f, 16.5f}, {10, 0.5f, 5.2f}, Math::Euler(-15, 0, 0));
    // The landing's top is at the rise and it reaches from z = 19 to 31, so the loop's goal of z =
    // 22 lies well on it.
    Box({0, rise - 0.5f, 25.0f}, {10, 1, 12});
    BaseCharacter& player = Spawn("Characters/Player", {0, 0, 0});
    Seconds(0.5f);

    Key(SDL_SCANCODE_W, true);
    // The first second lets the player get up to speed. The distance covered in the next second is
    // then the speed in m/s.
    Seconds(1.0f);
    const float z0 = Feet(player).z;
    Seconds(1.0f);
    const float speed = Feet(player).z - z0;
    EXPECT_GT(speed, 4.0f) << "about 4.4 m/s walking";
    EXPECT_LT(speed, 5.0f);

    float highest = 0.0f;
    bool leftGround = false;
    // The limit of 300 steps, or 5 s, ends the loop if an obstacle stops the player; about 4.4 m/s
    // needs little more than 3 s for the rest of the way.
    for (int i = 0; i < 300 && Feet(player).z < 22.0f; ++i) {
        world.Step(1.0f / 60.0f);
        highest = std::max(highest, Feet(player).y);
        const float z = Feet(player).z;
        // Both windows lie inside the step (7 to 10) and the ramp (14 to 19). The edges are left
        // out, so a brief loss of ground there doesn't count.
        if ((z > 7.5f && z < 9.5f) || (z > 15.0f && z < 18.5f)) {
            leftGround = leftGround || !player.Locomotion()->IsGrounded();
        }
    }
    EXPECT_GT(Feet(player).z, 22.0f) << "neither the step nor the ramp stopped it";
    EXPECT_NEAR(Feet(player).y, rise, 0.05f) << "standing on the landing";
    EXPECT_FALSE(leftGround) << "stayed grounded on the step and the ramp";
    EXPECT_NEAR(Feet(player).x, 0.0f, 0.05f);
}

TEST_F(TemplateLocomotion, ABotFallsOffAnEdgeAndLands)
{
    Box({0, 1.5f, 0}, {4, 1, 4});      // a platform 2 m up, edge at z = 2
    Box({0, -0.5f, 0}, {40, 1, 40});   // the ground below
    BaseCharacter& bot = Spawn("Characters/Bot", {0, 2, 1.5f});
    Seconds(0.2f);
    ASSERT_TRUE(bot.Locomotion()->IsGrounded());
    // The bot is placed rather than walked off. 0.4 m past the edge is more than the 0.3 m capsule
    // radius used in the test support header, so the edge no longer holds it up.
    bot.GetTransform().SetPosition({0, 2, 2.4f});   // its centre past the edge
    bool fell = false;
    for (int i = 0; i < 120; ++i) {
        world.Step(1.0f / 60.0f);
        // The bot is grounded again by the end, so the fall has to be noted at each step.
        fell = fell || !bot.Locomotion()->IsGrounded();
    }
    EXPECT_TRUE(fell);
    EXPECT_TRUE(bot.Locomotion()->IsGrounded());
    EXPECT_NEAR(Feet(bot).y, 0.0f, 0.03f);
}

TEST_F(TemplateLocomotion, ABotThatFallsOutOfTheMapIsPutBackOnItsFloor)
{
    // A map's out-of-bounds volume lies far below the floor on the ignore-raycast layer: it does
    // not ground a falling character (which would stand on it for ever), it catches it.
    Box({0, -0.5f, 0}, {10, 1, 10});
    SceneObject& outOfBounds = world.CreateObject("Out Of Bounds");
    outOfBounds.SetLayer(2);
    // With a height of 10 the volume's top is at -10, so the bot set down at -9.95 starts 5 cm
    // above it. At x = 30 it is also far outside the floor, which ends at x = 5.
    outOfBounds.GetTransform().SetPosition({0, -15, 0});
    outOfBounds.AddComponent<BoxCollider>().SetSize({100, 10, 100});
    outOfBounds.AddComponent<Game::RespawnTrigger>();
    // Set down gently on the volume's top, as one that slipped through a floor comes to it.
    BaseCharacter& bot = Spawn("Characters/Bot", {30, -9.95f, 0});
    Seconds(1.0f);
    EXPECT_TRUE(bot.Locomotion()->IsGrounded());
    // Being grounded wouldn't tell the floor from the volume; only the position shows that the bot
    // was moved back.
    EXPECT_NEAR(Feet(bot).x, 0.0f, 0.05f);
    EXPECT_NEAR(Feet(bot).y, 0.0f, 0.03f);
}

TEST_F(TemplateLocomotion, ARecordedInputReplaysToTheSamePlace)
{
    // Record: walk, strafe and turn with the keyboard and the mouse.
    const std::string path = testing::TempDir() + "locomotion-replay.txt";
    Box({0, -0.5f, 0}, {40, 1, 40});
    Box({0, 1.5f, 6}, {2, 3, 2});   // something to bump into
    BaseCharacter& player = Spawn("Characters/Player", {0, 0, 0});
    // Recording starts after the spawn and before the first key event, and the replay keeps the
    // same order, so both runs begin from the same state.
    ASSERT_TRUE(input.StartRecording(path));
    const auto mouse = [this](int dx) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = dx;
        input.HandleEvent(e);
    };
    Key(SDL_SCANCODE_W, true);
    for (int i = 0; i < 90; ++i) {
        if (i == 30) Key(SDL_SCANCODE_D, true);
        if (i == 60) Key(SDL_SCANCODE_D, false);
        // The mouse turns one way for 45 steps (540 units) and back for 45 (900), which leaves a
        // net -360, so the final heading differs from the start.
        mouse(i < 45 ? 12 : -20);
        world.Step(1.0f / 60.0f);
    }
    Key(SDL_SCANCODE_W, false);
    Seconds(0.5f);
    input.StopRecording();
    const Vec3 recorded = Feet(player);
    const float recordedYaw = player.Locomotion()->Yaw();
    // Guards against an empty recording, with which a player that never moved would match its
    // replay.
    ASSERT_GT(Math::Magnitude(recorded), 3.0f);

    // Replay twice in fresh worlds: the very same place and heading.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        World replayWorld;
        PhysicsWorld replayPhysics{replayWorld};
        Input replayInput;
        replayInput.LoadLayouts(store);
        replayWorld.AddSystem(replayInput);
        // These must be the same two boxes as in the recorded world, or the player would bump into
        // something else and end elsewhere.
        for (const auto& [center, size] : {std::pair{Vec3(0, -0.5f, 0), Vec3(40, 1, 40)}, std::pair{Vec3(0, 1.5f, 6), Vec3(2, 3, 2)}}) {
            SceneObject& o = replayWorld.CreateObject("Box");
            o.GetTransform().SetPosition(center);
            o.AddComponent<BoxCollider>().SetSize(size);
        }
        // The identity rotation and TurnTo(0) repeat what Spawn does for a yaw of 0. No animation
        // system is added here, so the movement has to come out the same without one.
        SceneObject& o = replayWorld.Instantiate(store.LoadTemplate("Characters/Player")->GetRoot(), Vec3(0.0f),
                                                 Quat(1, 0, 0, 0));
        auto* replayed = o.GetComponent<BaseCharacter>();
        replayed->TurnTo(0.0f);
        ASSERT_TRUE(replayInput.StartReplay(path));
        // The count equals the recorded one: 90 steps with keys and mouse, then 30 for the half
        // second after W is released.
        for (int i = 0; i < 90 + 30; ++i) {
            replayWorld.Step(1.0f / 60.0f);
        }
        // The comparison is exact on purpose, with no tolerance, as a replay must repeat the
        // simulation bit for bit.
        EXPECT_EQ(replayed->Locomotion()->Position(), recorded);
        EXPECT_EQ(replayed->Locomotion()->Yaw(), recordedYaw);
        // The input was declared after the world and is destroyed before it, so it has to leave
        // the world first.
        replayWorld.RemoveSystem(replayInput);
    }
    std::remove(path.c_str());
}

TEST_F(TemplateLocomotion, ADressedBotLooksFromItsSkinsChest)
{
    Box({0, -0.5f, 0}, {40, 1, 40});
    BaseCharacter& bot = Spawn("Characters/Bot", {2, 0, 0}, 90.0f);
    bot.Initialize(1);
    const auto findBone = [](Transform& root, std::string_view name) {
        // Searches depth first, parent before children, and returns the first match or null. A
        // lambda can't name itself, so it receives itself as an argument, and the stated return
        // type is needed because the branches return both a pointer and nullptr.
        const auto find = [name](auto& self, Transform& t) -> Transform* {
            if (t.GetSceneObject().GetName() == name) {
                return &t;
            }
            for (Transform* child : t.GetChildren()) {
                if (Transform* found = self(self, *child)) {
                    return found;
                }
            }
            return nullptr;
        };
        return find(find, root);
    };
    // The second skin replaces a destroyed first one: the look moves onto the new chest.
    for (const char* skinName : {"Skins/BlueScout", "Skins/RedHeavy"}) {
        SCOPED_TRACE(skinName);
        const auto* skinData = store.Load<Game::SkinData>(skinName);
        ASSERT_NE(skinData, nullptr);
        auto* skin = world.Instantiate(*skinData->SkinTemplate().Get()).GetComponent<Controller::Character::CharacterSkin>();
        ASSERT_NE(skin, nullptr);
        if (Controller::Character::CharacterSkin* old = bot.SkinHandler()->CurrentSkin()) {
            // The old skin goes at once, before the new one is set, so the look source must not
            // hold on to a bone of the destroyed skin.
            world.DestroyImmediate(old->GetSceneObject());
        }
        bot.SkinHandler()->SetSkin(skin);
        Seconds(0.1f);

        const Controller::Character::ILookSource* look = bot.Locomotion()->LookSource();
        ASSERT_NE(look, nullptr);
        Transform* chest = findBone(skin->GetTransform(), "spine_02");   // the avatar's chest
        ASSERT_NE(chest, nullptr);
        // The offset is a plain 0.35 m upwards in world space, not turned with the chest, while
        // the look direction does follow the chest's forward axis.
        EXPECT_NEAR(Math::Distance(look->GetLookPosition(), chest->GetPosition() + Vec3(0, 0.35f, 0)), 0.0f, 1e-5f);
        EXPECT_NEAR(Math::Distance(look->GetLookDirection(), chest->Forward()), 0.0f, 1e-5f);
        // Without a humanoid skin, the bot in LookAndHeightTest.cpp looks from 1 m above its root,
        // so the 1.2 m limit rules out that height as well.
        EXPECT_GT(look->GetLookPosition().y, 1.2f) << "from the chest, not the feet";
    }
}
