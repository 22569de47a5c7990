// The ability list's rules: priority, concurrency, blocking, forced starts and stops, restarts,
// input starts and stops, the per-step pass, the animation index and the activity event.
#include "AbilityTestSupport.h"

#include "src/character/EventNames.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/character/animator/AnimatorParameters.h"

#include "engine/animation/Animator.h"

#include <sstream>

using namespace AbilityTest;
using Controller::CharacterEvents;
using Controller::Character::AnimatorMonitor;
using Controller::Character::AnimatorParameters;
using Start = Ability::AbilityStartType;
using Stop = Ability::AbilityStopType;

namespace {

// The answers one probe gives to the list's questions. A blocksOnly of 0 or more replaces
// blocksOthers: with 0, just the ability at index 0 is refused, whatever blocksOthers says. At -1
// the choice is left to blocksOthers.
struct ProbeSetup {
    bool concurrent = false;
    bool multipleStarts = false;
    bool canStart = true;
    bool canStop = true;
    bool blocksOthers = false;
    int blocksOnly = -1;
    bool stopsOthers = false;
};

// Tracks one character at a time: Build points abilities, animator and probes at the newest one.
// The list owns the probes, and the plain pointers kept here are valid only as long as that
// character lives.
class AbilityFrameworkTest : public AssetsFixture {
protected:
    // A character with an animated monitor and one probe per described ability, in list order.
    CharacterAbilities& Build(const std::vector<ProbeSetup>& setups)
    {
        // The character stays inactive while it is put together, so the awake pass finds the
        // complete ability list.
        Engine::SceneObject& hero = MakeInactive("Hero");
        animator = &hero.AddComponent<Engine::Animator>();
        animator->m_Controller = Engine::AssetStore::Main().Load<Engine::AnimatorController>("Animation/Character/Controller");
        hero.AddComponent<AnimatorMonitor>();
        auto& list = hero.AddComponent<CharacterAbilities>();
        probes.clear();
        for (const ProbeSetup& s : setups) {
            // All probes share the fixture's log, so hooks of different abilities can be compared
            // as one sequence.
            auto p = std::make_unique<Probe>(&log);
            p->concurrent = s.concurrent;
            p->multipleStarts = s.multipleStarts;
            p->canStart = s.canStart;
            p->canStop = s.canStop;
            p->blocksOthers = s.blocksOthers;
            p->blocksOnly = s.blocksOnly;
            p->stopsOthers = s.stopsOthers;
            // The plain pointer has to be taken before the move below, which leaves p empty.
            probes.push_back(p.get());
            list.m_Abilities.push_back(std::move(p));
        }
        hero.SetActive(true);
        log.clear();   // awake lines
        abilities = &list;
        return list;
    }

    // Joins the indices without a separator in the order the abilities were started, so "21" means
    // 2 started before 1. This is unambiguous only while every index has one digit.
    std::string ActiveString() const
    {
        std::string s;
        for (Ability* a : abilities->ActiveAbilities()) {
            s += std::to_string(a->Index());
        }
        return s;
    }
    // Puts single spaces between entries and none in front, so a whole run compares with one
    // literal such as "+1 -1 +0".
    std::string LogString() const
    {
        std::string s;
        for (const std::string& line : log) {
            s += (s.empty() ? "" : " ") + line;
        }
        return s;
    }

    std::vector<Probe*> probes;
    CharacterAbilities* abilities = nullptr;
    Engine::Animator* animator = nullptr;
};

// One operation of a scenario: 's' start, 'S' forced start, 't' stop, 'T' forced stop, 'a' stop
// all, 'A' stop all forced; the expected result (ignored for stop-all) and active list after.
struct Op {
    char op;
    // Position in probes, which is also the ability's Index() because Build adds no empty entries.
    int ability;
    bool result;
    const char* active;
};
struct Scenario {
    const char* name;
    std::vector<ProbeSetup> probes;
    std::vector<Op> ops;
    const char* log;   // starts and stops in order
};

// Plain abilities exclude each other in the list and the lower index wins, while a concurrent one
// may run beside them.
const ProbeSetup Plain{};
const ProbeSetup Concurrent{.concurrent = true};

// In the second scenario, 2 runs and concurrent 1 joins it, giving "21". Starting 0 outranks 2 and
// stops it but leaves 1, giving "10", and 2 is then refused because 0 outranks it. Where a start
// replaces something, the log has the stop first, as in "-1 +0". In the last scenario, the
// unforced stop of "012" ends only 2, which is willing, and the forced one then ends 0 and 1 in
// that order.
const Scenario Scenarios[] = {
    {"a higher priority start stops the running one; a lower one is refused",
     {Plain, Plain},
     {{'s', 1, true, "1"}, {'s', 0, true, "0"}, {'s', 1, false, "0"}},
     "+1 -1 +0"},
    {"concurrent abilities run alongside and survive priority",
     {Plain, Concurrent, Plain},
     {{'s', 2, true, "2"}, {'s', 1, true, "21"}, {'s', 0, true, "10"}, {'s', 2, false, "10"}},
     "+2 +1 -2 +0"},
    {"a restart is refused without multiple starts",
     {Plain},
     {{'s', 0, true, "0"}, {'s', 0, false, "0"}},
     "+0"},
    {"a restart with multiple starts stops and starts again",
     {{.multipleStarts = true}},
     {{'s', 0, true, "0"}, {'s', 0, true, "0"}},
     "+0 -0 +0"},
    {"a concurrent restart also ends the running instance first",
     {{.concurrent = true, .multipleStarts = true}},
     {{'s', 0, true, "0"}, {'s', 0, true, "0"}},
     "+0 -0 +0"},
    {"a forced start ignores CanStartAbility but not priority",
     {Plain, {.canStart = false}},
     {{'s', 0, true, "0"}, {'S', 1, false, "0"}, {'t', 0, true, ""}, {'s', 1, false, ""}, {'S', 1, true, "1"}},
     "+0 -0 +1"},
    {"an active ability blocks starts, forced or not",
     {{.concurrent = true, .blocksOthers = true}, Concurrent, Plain},
     {{'s', 0, true, "0"}, {'s', 1, false, "0"}, {'S', 2, false, "0"}},
     "+0"},
    {"a starter stops what its ShouldStopActiveAbility names, concurrent or not",
     {Concurrent, {.concurrent = true, .stopsOthers = true}},
     {{'s', 0, true, "0"}, {'s', 1, true, "1"}},
     "+0 -0 +1"},
    {"a blocked start keeps the stops it already made",
     {Plain, {.concurrent = true, .blocksOnly = 0}, Plain},
     // Starting 0 walks newest first: 2 (lower priority) is stopped, then 1 refuses the start.
     {{'s', 1, true, "1"}, {'s', 2, true, "12"}, {'s', 0, false, "1"}},
     "+1 +2 -2"},
    {"an unforced stop asks CanStopAbility; a forced one does not",
     {{.canStop = false}},
     {{'s', 0, true, "0"}, {'t', 0, false, "0"}, {'T', 0, true, ""}, {'t', 0, false, ""}},
     "+0 -0"},
    {"stopping everything: unforced keeps the unwilling, forced stops all",
     {{.canStop = false}, {.concurrent = true, .canStop = false}, Concurrent},
     {{'s', 0, true, "0"}, {'s', 1, true, "01"}, {'s', 2, true, "012"}, {'a', 0, true, "01"}, {'A', 0, true, ""}},
     "+0 +1 +2 -2 -0 -1"},
};

} // namespace

TEST_F(AbilityFrameworkTest, StartAndStopRules)
{
    for (const Scenario& sc : Scenarios) {
        SCOPED_TRACE(sc.name);
        // Each scenario gets its own character, so no active ability or log line carries over from
        // the one before.
        CharacterAbilities& list = Build(sc.probes);
        for (std::size_t i = 0; i < sc.ops.size(); ++i) {
            const Op& op = sc.ops[i];
            SCOPED_TRACE(::testing::Message() << "op " << i << " '" << op.op << "' " << op.ability);
            Ability* a = probes[static_cast<std::size_t>(op.ability)];
            switch (op.op) {
            case 's': EXPECT_EQ(list.TryStartAbility(a, false), op.result); break;
            case 'S': EXPECT_EQ(list.TryStartAbility(a, true), op.result); break;
            case 't': EXPECT_EQ(list.TryStopAbility(a, false), op.result); break;
            case 'T': EXPECT_EQ(list.TryStopAbility(a, true), op.result); break;
            case 'a': list.StopAllAbilities(false); break;
            case 'A': list.StopAllAbilities(true); break;
            }
            // Checked after refused operations too, since a refused start can already have stopped
            // another ability.
            EXPECT_EQ(ActiveString(), op.active);
            for (Probe* p : probes) {
                // The ability's own flag and the list's record can differ, as they do for starts
                // that bypass the list, so both are compared after each operation.
                const bool listed = ActiveString().find(std::to_string(p->Index())) != std::string::npos;
                EXPECT_EQ(p->IsActive(), listed) << "probe " << p->Index();
            }
        }
        // Compared before the character is destroyed, because the teardown hooks write to the same
        // log.
        EXPECT_EQ(LogString(), sc.log);
        world.DestroyImmediate(list.GetSceneObject());
    }
}

TEST_F(AbilityFrameworkTest, ForcedStartStillAsksCanStartAbility)
{
    CharacterAbilities& list = Build({{.canStart = false}});
    // canStart is false and the start still succeeds: forcing overrides the answer but does not
    // skip the call. Any side effect of CanStartAbility therefore happens on a forced start too.
    EXPECT_TRUE(list.TryStartAbility(probes[0], true));
    EXPECT_EQ(probes[0]->canStartCalls, 1);
    // Forcing does not get past a null ability: starting and stopping both report false.
    EXPECT_FALSE(list.TryStartAbility(nullptr, true));
    EXPECT_FALSE(list.TryStopAbility(nullptr, true));
}

TEST_F(AbilityFrameworkTest, EveryStartAndStopIsAnnouncedToTheCharacterAndTheActiveAbilities)
{
    // Both have to be concurrent. With plain abilities, the start of index 1 would be refused
    // while index 0 is running.
    CharacterAbilities& list = Build({Concurrent, Concurrent});
    std::vector<std::pair<Ability*, bool>> raised;
    auto onActive = [&](Ability* a, bool active) { raised.emplace_back(a, active); };
    Corekit::EventHandler::Subscribe(Corekit::EventScope(list.GetSceneObject()), CharacterEvents::OnCharacterAbilityActive,
                                     Corekit::Delegate<Ability*, bool>::FromCallable(onActive));
    Probe& a = *probes[0];
    Probe& b = *probes[1];
    list.TryStartAbility(&a, false);
    list.TryStartAbility(&b, false);
    list.TryStopAbility(&a, false);

    using Notices = std::vector<std::pair<const Ability*, bool>>;
    // The character's event carries all three changes, including the stop of a, which a itself is
    // not told about.
    EXPECT_EQ(raised, (std::vector<std::pair<Ability*, bool>>{{&a, true}, {&b, true}, {&a, false}}));
    // The starter hears its own start; a stopped ability no longer hears anything.
    EXPECT_EQ(a.activeNotices, (Notices{{&a, true}, {&b, true}}));
    // b was not active when a started, so its first notice is its own start.
    EXPECT_EQ(b.activeNotices, (Notices{{&b, true}, {&a, false}}));
}

TEST_F(AbilityFrameworkTest, TheAnimationShowsTheLastStartedAbilityThatHasAState)
{
    CharacterAbilities& list = Build({Concurrent, Concurrent, Concurrent});
    // Set after Build has already activated the character, so the expected 3 depends on the
    // parameter being read at the start and not at awake.
    probes[0]->m_AbilityIndexParameter = 3;
    probes[1]->m_AbilityIndexParameter = 2;   // probes[2] has no animation state
    // Reads the animator itself, so a value that never got past the monitor would not pass.
    const auto index = [&] { return animator->GetInteger(AnimatorParameters::AbilityIndexHash); };

    list.TryStartAbility(probes[0], false);
    EXPECT_EQ(index(), 3);
    EXPECT_TRUE(animator->GetBool(AnimatorParameters::AbilityChangeHash));
    list.TryStartAbility(probes[1], false);
    EXPECT_EQ(index(), 2);
    // The index shown stays 2. That is the state number of ability 1, not the position of the
    // ability started here.
    list.TryStartAbility(probes[2], false);
    EXPECT_EQ(index(), 2);
    // Ability 0 can write the int data even though the state of ability 1 is the one being shown.
    probes[0]->SetAbilityIntDataParameter(7);
    EXPECT_EQ(animator->GetInteger(AnimatorParameters::AbilityIntDataHash), 7);

    list.TryStopAbility(probes[1], false);   // 0 still runs: its state shows again
    EXPECT_EQ(index(), 3);
    // The 7 does not survive the change of state: going back to 3 resets the data to -1.
    EXPECT_EQ(animator->GetInteger(AnimatorParameters::AbilityIntDataHash), -1);
    list.TryStopAbility(probes[2], false);   // no state: nothing to restore
    EXPECT_EQ(index(), 3);
    list.TryStopAbility(probes[0], false);
    // The last ability with a state has stopped, and -1 stands for no ability state.
    EXPECT_EQ(index(), -1);
}

TEST_F(AbilityFrameworkTest, ThePhysicsStepPassStartsAndStopsAutomaticAbilitiesThenUpdatesByState)
{
    // All are concurrent, so no start stops another ability and each log line comes from the
    // automatic types alone.
    CharacterAbilities& list = Build({Concurrent, Concurrent, Concurrent});
    probes[0]->m_StartType = Start::Automatic;
    probes[1]->m_StopType = Stop::Automatic;
    probes[2]->m_StartType = Start::Automatic;
    probes[2]->canStart = false;
    list.TryStartAbility(probes[1], false);
    // Drops the "+1" of the start above, so the log holds only what the pass does.
    log.clear();

    list.UpdateAbilities();
    // One walk in list order finishes each ability before the next. 0 is started and updated at
    // once, 1 is stopped and gets its inactive update in the same pass, and 2, automatic but
    // unwilling, is updated as inactive.
    EXPECT_EQ(LogString(), "+0 u0 -1 i1 i2");
    log.clear();
    list.UpdateAbilities();   // nothing left to start or stop
    // Ability 1 stays stopped: an automatic stop type does not bring an automatic start with it.
    EXPECT_EQ(LogString(), "u0 i1 i2");
    log.clear();

    list.UpdatePosition();
    list.UpdateRotation();
    list.LateUpdateActiveAbilities();
    // These three passes reach active abilities only, so 1 and 2 leave no line.
    EXPECT_EQ(LogString(), "p0 r0 l0");
}

TEST_F(AbilityFrameworkTest, InputStartsAndStopsByTheButtonTypes)
{
    struct Case {
        const char* name;
        Start start;
        Stop stop;
        std::vector<std::string> names;
        // Per frame: which buttons go down (d), are held (h) or go up (u); active after.
        std::vector<std::pair<const char*, bool>> frames;
    };
    // Counting frames from 0, the toggle ignores the release in frame 2 because its stop waits for
    // a press. The press in frame 3 stops it and must not start it again in that same frame,
    // although the start type matches the press as well. In the hold case, a button merely held in
    // frame 0 starts nothing; the press in frame 1 does.
    const Case cases[] = {
        {"down starts, down stops (a toggle)", Start::ButtonDown, Stop::ButtonDown, {"Crouch"},
         {{"dh", true}, {"h", true}, {"u", true}, {"dh", false}, {"", false}, {"dh", true}}},
        {"down starts, up stops (hold)", Start::ButtonDown, Stop::ButtonUp, {"Run"},
         {{"h", false}, {"dh", true}, {"h", true}, {"u", false}}},
        {"held starts every frame again after a stop", Start::ButtonDownContinuous, Stop::Manual, {"Fire"},
         {{"h", true}, {"!h", true}, {"h", true}}},
        {"no input names: never from input", Start::ButtonDown, Stop::ButtonDown, {},
         {{"dh", false}, {"dhu", false}}},
        {"manual and automatic types ignore the buttons", Start::Manual, Stop::Manual, {"Jump"},
         {{"dh", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterAbilities& list = Build({Plain});
        Probe& p = *probes[0];
        p.m_StartType = c.start;
        p.m_StopType = c.stop;
        p.m_InputNames = c.names;
        ScriptedInput input;
        int frame = 0;
        for (const auto& [buttons, activeAfter] : c.frames) {
            SCOPED_TRACE(::testing::Message() << "frame " << frame++);
            // A view, so the leading '!' can be cut off and the rest read like any other frame.
            std::string_view b = buttons;
            if (!b.empty() && b[0] == '!') {
                // Stopped by code between frames (the held start restarts it).
                list.TryStopAbility(&p, true);
                b.remove_prefix(1);
            }
            // The scripted input keeps its buttons until cleared; without this, a press would
            // repeat in the following frames.
            input.Clear();
            // An ability without input names still gets a press, of "Crouch", so that case shows a
            // press being ignored and not merely a lack of input.
            const std::string button = c.names.empty() ? "Crouch" : c.names[0];
            if (b.find('d') != std::string_view::npos) input.down.insert(button);
            if (b.find('h') != std::string_view::npos) input.held.insert(button);
            if (b.find('u') != std::string_view::npos) input.up.insert(button);
            // Called directly instead of stepping the world, so one call is exactly one input
            // frame.
            list.UpdateInputAbilities(input);
            EXPECT_EQ(p.IsActive(), activeAfter);
        }
        world.DestroyImmediate(list.GetSceneObject());
    }
}

TEST_F(AbilityFrameworkTest, TheFiringButtonsPositionIsKnownOnlyDuringTheStartOrStop)
{
    CharacterAbilities& list = Build({Plain, Plain});
    Probe& p = *probes[0];
    p.m_StartType = Start::ButtonDown;
    p.m_StopType = Stop::ButtonUp;
    p.m_InputNames = {"Primary", "Secondary"};
    ScriptedInput input;
    input.down = {"Secondary"};
    list.UpdateInputAbilities(input);
    // "Secondary" is at position 1 in m_InputNames. The probe copies the index inside its started
    // hook, and after the call it reads -1 again. The recorded value begins at -2, so a hook that
    // never ran cannot be mistaken for a missing index.
    EXPECT_EQ(p.inputIndexAtStart, 1);
    EXPECT_EQ(p.InputIndex(), -1);
    input.Clear();
    // Started with one button and stopped with the other: either name can fire the stop, and the
    // index tells which one did.
    input.up = {"Primary"};
    list.UpdateInputAbilities(input);
    EXPECT_EQ(p.inputIndexAtStop, 0);

    // A refused input start leaves no index behind.
    Probe& q = *probes[1];
    q.m_StartType = Start::ButtonDown;
    q.m_InputNames = {"Other"};
    // Ability 0 has stopped by now, so it is this answer and not priority that refuses the start.
    q.canStart = false;
    input.Clear();
    input.down = {"Other"};
    list.UpdateInputAbilities(input);
    EXPECT_FALSE(q.IsActive());
    EXPECT_EQ(q.InputIndex(), -1);
}

TEST_F(AbilityFrameworkTest, StartsFromTheControllerBypassTheList)
{
    CharacterAbilities& list = Build({Plain, Plain});
    int raised = 0;
    auto onActive = [&](Ability*, bool) { ++raised; };
    Corekit::EventHandler::Subscribe(Corekit::EventScope(list.GetSceneObject()), CharacterEvents::OnCharacterAbilityActive,
                                     Corekit::Delegate<Ability*, bool>::FromCallable(onActive));
    // With true, the ability runs its started hook and turns active, but the list neither records
    // it nor raises the event. The matching stop below passes true as well.
    EXPECT_TRUE(probes[1]->StartAbility(true));
    EXPECT_TRUE(probes[1]->IsActive());
    EXPECT_TRUE(list.ActiveAbilities().empty());
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(probes[1]->StopAbility(true, false));
    EXPECT_FALSE(probes[1]->IsActive());
    // The ordinary calls go through the list.
    EXPECT_TRUE(probes[0]->StartAbility());
    EXPECT_EQ(ActiveString(), "0");
    EXPECT_TRUE(probes[0]->StopAbility());
    // One start and one stop went through the list. The direct pair before them added nothing to
    // the count, although its hooks appear in the log.
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(LogString(), "+1 -1 +0 -0");
}

TEST_F(AbilityFrameworkTest, LifecycleHooksRunInListOrder)
{
    // Set up by hand because Build would clear the awake lines and has no way to add an empty
    // entry.
    Engine::SceneObject& hero = MakeInactive("Hero");
    auto& list = hero.AddComponent<CharacterAbilities>();
    std::vector<int> indexSeenAtAwake;
    for (int i = 0; i < 3; ++i) {
        list.m_Abilities.push_back(std::make_unique<Probe>(&log));
    }
    list.m_Abilities.insert(list.m_Abilities.begin() + 1, nullptr);   // an empty entry in the data
    {
        // The capture covers only the activation, where the empty entry is reported by its
        // position in the data, 1.
        Engine::Log::ScopedCapture capture;
        hero.SetActive(true);
        EXPECT_EQ(capture.Count("ability 1 is empty"), 1u);
    }
    // The empty entry is gone before the awake hooks run and later ones move up: the ability
    // authored at position 2 gets index 1. The remaining abilities keep their order, and with it
    // their priority.
    ASSERT_EQ(list.Abilities().size(), 3u);
    EXPECT_EQ(LogString(), "awake0 awake1 awake2");
    log.clear();
    // Start hooks wait for the first step after activation.
    world.Step(GameTest::Frame);
    EXPECT_EQ(LogString(), "start0 start1 start2");
    log.clear();
    world.DestroyImmediate(hero);
    EXPECT_EQ(LogString(), "destroy0 destroy1 destroy2");
}

TEST_F(AbilityFrameworkTest, AbilitiesAreFoundByExactClassOrByKind)
{
    // Adds nothing to Probe, as only its type matters here. Neither ability is given a log, so
    // their hooks write nothing.
    struct Special : Probe {};
    Engine::SceneObject& hero = MakeInactive("Hero");
    auto& list = hero.AddComponent<CharacterAbilities>();
    list.m_Abilities.push_back(std::make_unique<Special>());
    list.m_Abilities.push_back(std::make_unique<Probe>());
    hero.SetActive(true);
    Ability* special = list.Abilities()[0].get();
    Ability* probe = list.Abilities()[1].get();
    // The typeid lookup passes over the Special at position 0, whose exact class differs. The
    // template lookup accepts derived classes and returns the first match in list order.
    EXPECT_EQ(list.GetAbility(typeid(Probe)), probe);
    EXPECT_EQ(list.GetAbility<Probe>(), special);   // a Special is a Probe
    EXPECT_EQ(list.GetAbility<Special>(), special);
    EXPECT_FALSE(list.IsAbilityActive<Special>());
    list.TryStartAbility(special, false);
    // True because of the running Special; the plain Probe was never started.
    EXPECT_TRUE(list.IsAbilityActive<Probe>());
}
