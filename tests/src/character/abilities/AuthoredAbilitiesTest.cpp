// The authored ability lists and the character animation controller: the controller and its
// clips validate and declare the game's parameters; the player jumps, crouches and sprints from
// the keyboard with the animation following; a bot falls off an edge in its fall state.
#include "support/InputEvents.h"
#include "../AuthoredCharacterScene.h"

#include "src/character/BaseCharacter.h"
#include "src/character/CharacterSkin.h"
#include "src/character/abilities/CharacterAbilities.h"
#include "src/character/abilities/DetectObjectBase.h"
#include "src/character/abilities/Fall.h"
#include "src/character/abilities/Hang.h"
#include "src/character/abilities/HeightChange.h"
#include "src/character/abilities/Jump.h"
#include "src/character/abilities/Ragdoll.h"
#include "src/character/abilities/SpeedChange.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/character/animator/AnimatorParameters.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/weapons/ItemAbilities.h"
#include "src/bots/NavigationAgentMovement.h"
#include "src/bots/RotateToAimTarget.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/data/DocumentReader.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

using namespace Engine;
using namespace Controller::Character;
using namespace Controller::Character::Abilities;

namespace {

// Each test spawns an authored template through the base scene, drives it with key events or a
// direct move, steps the world, and then reads the abilities, the animator and the locomotion to
// see whether they agree. Most tests end by requiring the captured log to be empty, so a message
// logged while spawning or stepping fails them even when the behaviour is right.
class AuthoredAbilities : public TestSupport::AuthoredCharacterScene {
protected:
    // Sends a single edge: a key pressed here has to be released by a second call, which is how W
    // and left shift are held across many steps.
    void Key(SDL_Scancode code, bool down) { TestSupport::SendKey(input, code, down); }
    // The step between the two events lets the game see the key down for one frame. The release is
    // sent but not stepped, so it takes effect in whatever step the caller runs next.
    void Tap(SDL_Scancode code)
    {
        Key(code, true);
        world.Step(1.0f / 60.0f);
        Key(code, false);
    }
    // Compares hashes on animator layer 0, so a misspelt state name simply reads as false. That
    // matters most for the EXPECT_FALSE checks, which would then pass without testing anything.
    // The character must have an Animator, as the pointer is used unchecked.
    static bool InState(BaseCharacter& c, const char* state)
    {
        return c.GetSceneObject().GetComponent<Animator>()->GetCurrentStateHash(0) == Animator::StringToHash(state);
    }
    // Average horizontal speed from the net displacement, so height changes do not count and a
    // curved path would read slower than it was. The call itself advances the world by `seconds`,
    // which must be above zero.
    float SpeedOver(BaseCharacter& c, float seconds)
    {
        const Vec3 from = c.Locomotion()->Position();
        Seconds(seconds);
        const Vec3 d = c.Locomotion()->Position() - from;
        return std::sqrt(d.x * d.x + d.z * d.z) / seconds;
    }

    // Constructed after the base scene and kept for the whole test, so what is logged while a
    // template spawns counts as well as what is logged while stepping.
    Log::ScopedCapture log;
};

// Joins the captured messages for a failure text. gtest evaluates the streamed part only when the
// expectation fails, so a passing test does not pay for it.
std::string Lines(const Log::ScopedCapture& log)
{
    std::string s;
    for (const auto& e : log.Entries()) {
        s += e.message + "\n";
    }
    return s;
}

} // namespace

TEST_F(AuthoredAbilities, TheCharacterControllerValidatesAndDeclaresTheGamesParameters)
{
    const AnimatorController* controller = store.Load<AnimatorController>("Animation/Character/Controller");
    ASSERT_NE(controller, nullptr);
    std::vector<std::string> problems;
    controller->Validate(problems);
    // `front()` is reached only when the expectation fails, that is when there is at least one
    // problem, so an empty list is never dereferenced.
    EXPECT_TRUE(problems.empty()) << problems.front();

    using P = AnimatorParameters;
    struct Expected {
        std::string_view name;
        AnimatorParameterType type;
    };
    // Six parameters exist once; the loop below adds four for each item slot, giving 6 + 4 x
    // SlotCount in total. The check runs one way: the controller may declare further parameters
    // without failing.
    std::vector<Expected> expected = {{P::Horizontal, AnimatorParameterType::Float}, {P::Forward, AnimatorParameterType::Float},
                                      {P::IsMoving, AnimatorParameterType::Bool},    {P::AbilityIndex, AnimatorParameterType::Int},
                                      {P::AbilityIntData, AnimatorParameterType::Int}, {P::AbilityChange, AnimatorParameterType::Trigger}};
    for (int s = 0; s < P::SlotCount; ++s) {
        expected.push_back({P::SlotItemId[s], AnimatorParameterType::Int});
        expected.push_back({P::SlotItemState[s], AnimatorParameterType::Int});
        expected.push_back({P::SlotItemStateChange[s], AnimatorParameterType::Trigger});
        expected.push_back({P::SlotItemSubstate[s], AnimatorParameterType::Int});
    }
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(e.name));
        bool found = false;
        // The loop does not stop at the first match, so a name declared twice with different types
        // still fails on the wrong one.
        for (const AnimatorParameter& p : controller->m_Parameters) {
            if (p.m_Name == e.name) {
                found = true;
                EXPECT_EQ(p.m_Type, e.type);
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(AuthoredAbilities, BothTemplatesListTheMovementAndItemAbilitiesInPriorityOrder)
{
    // A box is given by centre and size: centre y -0.5 with height 1 puts the top of the floor at
    // y = 0, where the characters are spawned.
    Box({0, -0.5f, 0}, {40, 1, 40});
    // Bots add their path-following movement and their aim after running.
    const std::vector<const std::type_info*> playerOrder = {&typeid(Fall), &typeid(Jump), &typeid(HeightChange),
                                                            &typeid(SpeedChange), &typeid(Use), &typeid(AutoShooting),
                                                            &typeid(Reload), &typeid(EquipUnequip)};
    const std::vector<const std::type_info*> botOrder = {
        &typeid(Fall), &typeid(Jump), &typeid(HeightChange), &typeid(SpeedChange),
        &typeid(Controller::Bots::NavigationAgentMovement), &typeid(Controller::Bots::RotateToAimTarget), &typeid(Use),
        &typeid(AutoShooting), &typeid(Reload), &typeid(EquipUnequip)};
    for (const char* path : {"Characters/Player", "Characters/Bot"}) {
        SCOPED_TRACE(path);
        BaseCharacter& c = Spawn(path, {0, 0, 0});
        auto* abilities = c.GetSceneObject().GetComponent<CharacterAbilities>();
        ASSERT_NE(abilities, nullptr);
        // The ragdoll outranks everything; only the player climbs, ahead of falling.
        std::vector<const std::type_info*> order = std::string_view(path) == "Characters/Bot" ? botOrder : playerOrder;
        // The ragdoll has to go in first, because the hang is then placed at position 1, right
        // behind it. The player ends up with 8 + 2 = 10 entries and the bot with 10 + 1 = 11.
        order.insert(order.begin(), &typeid(Ragdoll));
        if (std::string_view(path) == "Characters/Player") {
            order.insert(order.begin() + 1, &typeid(Hang));
        }
        // Asserted rather than expected, since the loop below indexes both lists by the same `i`
        // and must not run past the shorter one.
        ASSERT_EQ(abilities->Abilities().size(), order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Dereferencing gives the dynamic type, so the match is exact: a class derived from
            // the expected ability would fail here.
            EXPECT_EQ(typeid(*abilities->Abilities()[i]), *order[i]);
            // An ability's own index has to agree with its place in the list, which is its
            // priority.
            EXPECT_EQ(abilities->Abilities()[i]->Index(), static_cast<int>(i));
        }
        auto* monitor = c.GetSceneObject().GetComponent<AnimatorMonitor>();
        ASSERT_NE(monitor, nullptr);
        ASSERT_NE(monitor->AnimationController(), nullptr);
        EXPECT_NE(monitor->AnimationController()->m_Controller.Get(), nullptr);
        EXPECT_TRUE(monitor->AnimationController()->IsHuman());
        // Both templates spawn at the origin, so the first character has to go before the second
        // arrives.
        world.DestroyImmediate(c.GetSceneObject());
    }
    EXPECT_TRUE(log.Entries().empty()) << Lines(log);
}

TEST_F(AuthoredAbilities, ThePlayerJumpsFromTheKeyboardAndTheAnimationFollows)
{
    Box({0, -0.5f, 0}, {40, 1, 40});
    BaseCharacter& player = Spawn("Characters/Player", {0, 0, 0});
    // Half a second to settle on the floor and reach Idle; the jump is then known to start from a
    // standing character.
    Seconds(0.5f);
    ASSERT_TRUE(InState(player, "Idle"));
    Jump* jump = player.GetSceneObject().GetComponent<CharacterAbilities>()->GetAbility<Jump>();

    Tap(SDL_SCANCODE_SPACE);
    EXPECT_TRUE(jump->IsActive());
    Seconds(0.2f);
    EXPECT_TRUE(InState(player, "Jump"));
    float apex = 0.0f;
    // At most 120 steps, or 2 s. The loop also ends on a jump that never finishes, so the check
    // after it is what tells a landing from a timeout.
    for (int i = 0; i < 120 && jump->IsActive(); ++i) {
        world.Step(1.0f / 60.0f);
        apex = std::max(apex, player.Locomotion()->Position().y);
    }
    EXPECT_FALSE(jump->IsActive());
    EXPECT_GT(apex, 0.8f);
    EXPECT_LT(apex, 1.2f);
    // Gives the animator time to leave the airborne states after the landing before they are ruled
    // out.
    Seconds(0.5f);
    EXPECT_FALSE(InState(player, "Jump"));
    EXPECT_FALSE(InState(player, "Fall"));
    EXPECT_TRUE(log.Entries().empty()) << Lines(log);
}

TEST_F(AuthoredAbilities, ThePlayerJumpingAtATwoMetreLedgeClimbsItWithTheClimbClip)
{
    // The two ledges differ only in height. The refused one is still too high for the jump, which
    // peaks between 0.8 and 1.2 m in the test above, to land on, so that player is expected back
    // on the floor at y = 0.
    const struct {
        float ledge;
        bool climbs;
    } cases[] = {{2.0f, true}, {1.7f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ledge);
        // The addresses are kept because each case removes its scenery at the end; otherwise the
        // first ledge would still stand in the same place when the second is tried.
        SceneObject* scenery[] = {&Box({0, -0.5f, 0}, {40, 1, 40}),
                                  &Box({0, c.ledge * 0.5f, 2.5f}, {6, c.ledge, 4})};   // its face at z = 0.5
        BaseCharacter& player = Spawn("Characters/Player", {0, 0, 0});
        Hang* hang = player.GetSceneObject().GetComponent<CharacterAbilities>()->GetAbility<Hang>();
        Seconds(0.3f);
        // W stays down through the jump and the climb, so the player keeps pressing towards the
        // wall until the loop is over.
        Key(SDL_SCANCODE_W, true);
        Seconds(0.4f);   // up against the wall
        Tap(SDL_SCANCODE_SPACE);
        bool climbed = false;
        bool played = false;
        // Leaves early only once a climb has both started and ended. In the refused case `climbed`
        // stays false, so all 120 steps run and a late climb would still be caught.
        for (int i = 0; i < 120 && !(climbed && !hang->IsActive()); ++i) {
            world.Step(1.0f / 60.0f);
            climbed = climbed || hang->IsActive();
            played = played || InState(player, "Climb");
        }
        Key(SDL_SCANCODE_W, false);
        EXPECT_EQ(climbed, c.climbs);
        EXPECT_EQ(played, c.climbs);
        EXPECT_FALSE(hang->IsActive());   // the clip's event ended it
        Seconds(0.3f);
        EXPECT_NEAR(player.Locomotion()->Position().y, c.climbs ? c.ledge : 0.0f, 0.05f);
        EXPECT_TRUE(log.Entries().empty()) << Lines(log);
        world.DestroyImmediate(player.GetSceneObject());
        for (SceneObject* o : scenery) world.DestroyImmediate(*o);
    }
}

TEST_F(AuthoredAbilities, CrouchTogglesAndSprintHoldsAtTheirAuthoredSpeeds)
{
    // The floor runs from z = -100 to 100 and the player starts at -90. Two seconds each at about
    // 4.4, 2.2 and 6.6 m/s cover some 26 m, so it never reaches the end.
    Box({0, -0.5f, 0}, {20, 1, 200});
    BaseCharacter& player = Spawn("Characters/Player", {0, 0, -90});
    auto* abilities = player.GetSceneObject().GetComponent<CharacterAbilities>();
    const CapsuleCollider* capsule = player.Locomotion()->CharacterCollider();
    Seconds(0.3f);

    Key(SDL_SCANCODE_W, true);
    // A second to get up to speed, so that the measurement after it sees the settled pace and not
    // the acceleration. The crouch and the sprint are measured the same way.
    Seconds(1.0f);
    const float walk = SpeedOver(player, 1.0f);
    EXPECT_NEAR(walk, 4.4f, 0.3f);

    Tap(SDL_SCANCODE_C);
    EXPECT_TRUE(abilities->IsAbilityActive<HeightChange>());
    EXPECT_NEAR(capsule->GetHeight(), 1.4f, 1e-4f);
    Seconds(1.0f);
    EXPECT_TRUE(InState(player, "Crouch"));
    // The expected speeds are taken from the measured walk, not from constants: at 4.4 m/s, half
    // is 2.2 for the crouch and 1.5 times is 6.6 for the sprint.
    EXPECT_NEAR(SpeedOver(player, 1.0f), walk * 0.5f, 0.2f);
    // The crouch has stayed active since the key was released; it takes this second press to end
    // it and bring the capsule back from 1.4 to 1.8 m.
    Tap(SDL_SCANCODE_C);
    EXPECT_FALSE(abilities->IsAbilityActive<HeightChange>());
    EXPECT_NEAR(capsule->GetHeight(), 1.8f, 1e-4f);

    Key(SDL_SCANCODE_LSHIFT, true);
    Seconds(1.0f);
    EXPECT_TRUE(abilities->IsAbilityActive<SpeedChange>());
    EXPECT_TRUE(InState(player, "Locomotion"));
    EXPECT_NEAR(SpeedOver(player, 1.0f), walk * 1.5f, 0.3f);
    Key(SDL_SCANCODE_LSHIFT, false);
    // The release is only an event until a step processes it, so the sprint can be expected to end
    // no sooner than this.
    world.Step(1.0f / 60.0f);
    EXPECT_FALSE(abilities->IsAbilityActive<SpeedChange>());
    Key(SDL_SCANCODE_W, false);
    EXPECT_TRUE(log.Entries().empty()) << Lines(log);
}

TEST_F(AuthoredAbilities, ABotFallingOffAnEdgePlaysItsFallAndStandsAgain)
{
    // Centre 2.5 and height 1 put the top at y = 3, and the edge lies at z = 2: the bot spawns at
    // 1.5, inside it, and is later moved to 2.4, beyond it.
    Box({0, 2.5f, 0}, {4, 1, 4});      // a platform 3 m up
    Box({0, -0.5f, 0}, {40, 1, 40});
    BaseCharacter& bot = Spawn("Characters/Bot", {0, 3, 1.5f});
    Seconds(0.3f);
    Fall* fall = bot.GetSceneObject().GetComponent<CharacterAbilities>()->GetAbility<Fall>();
    // The bot must have settled on the platform first, so that the fall seen later comes from the
    // move past the edge.
    ASSERT_FALSE(fall->IsActive());
    bot.GetTransform().SetPosition({0, 3, 2.4f});   // past the edge
    bool fell = false;
    bool showedFall = false;
    // Runs the full 2 s without leaving early, because the checks after it need both the fall and
    // the landing to have happened.
    for (int i = 0; i < 120; ++i) {
        world.Step(1.0f / 60.0f);
        fell = fell || fall->IsActive();
        showedFall = showedFall || InState(bot, "Fall");
    }
    EXPECT_TRUE(fell);
    EXPECT_TRUE(showedFall);
    EXPECT_FALSE(fall->IsActive());
    EXPECT_NEAR(bot.Locomotion()->Position().y, 0.0f, 0.03f);
    Seconds(0.5f);
    EXPECT_FALSE(InState(bot, "Fall"));
    EXPECT_TRUE(log.Entries().empty()) << Lines(log);
}

TEST_F(AuthoredAbilities, DetectionModesReadAsFlagCombinationsByNameOrSum)
{
    // `value` is pasted into the JSON as it stands, which is why the names carry their own quotes
    // and the sums do not.
    struct Case {
        const char* value;   // as written in the data
        int bits;            // -1: refused
    };
    // The bits are Custom 1, Trigger 2 and Raycast 4, so "Trigger|Raycast" is 2 + 4 = 6 and 7 is
    // all three. 8 has no flag behind it. Combined names are accepted in ascending bit order only,
    // so "Raycast|Trigger" is refused although its sum would be 6.
    const Case cases[] = {
        {"\"Trigger\"", 2}, {"\"Trigger|Raycast\"", 6}, {"6", 6}, {"\"Custom|Raycast\"", 5},
        {"7", 7},           {"8", -1},                  {"\"Raycast|Trigger\"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string text = std::string(R"({"type": "Template", "root": {"name": "Hero", "components": [
            {"type": "CharacterAbilities", "m_Abilities": [{"type": "DetectObjectBase", "m_DetectionMode": )") +
                                 c.value + "}]}]}}";
        // A new reader for each case keeps the errors of a refused value from showing up in the
        // next one.
        DocumentReader reader(store, "inline");
        const std::unique_ptr<SceneObject> root = reader.ReadTemplate(nlohmann::json::parse(text));
        // A refused value fails the whole template, not just the field: no object comes back, and
        // the first error has to name the field.
        if (c.bits < 0) {
            EXPECT_EQ(root, nullptr);
            ASSERT_FALSE(reader.GetErrors().empty());
            EXPECT_NE(reader.GetErrors().front().find("m_DetectionMode"), std::string::npos) << reader.GetErrors().front();
            continue;
        }
        // The message is built only on failure, and even then the error list may be empty, hence
        // the check before `front()`.
        ASSERT_NE(root, nullptr) << (reader.HasErrors() ? reader.GetErrors().front() : "");
        const auto* abilities = root->GetComponent<CharacterAbilities>();
        ASSERT_NE(abilities, nullptr);
        const auto* detector = dynamic_cast<const DetectObjectBase*>(abilities->Abilities()[0].get());
        ASSERT_NE(detector, nullptr);
        EXPECT_EQ(static_cast<int>(detector->m_DetectionMode), c.bits);
    }
}
