// The animator monitors: trigger rules of the ability index and the item states, forwarding to
// child monitors, the clip-event perspective filter, and the animation event trigger.
#include "../abilities/AbilityTestSupport.h"

#include "src/character/EventNames.h"
#include "src/character/NpcCharacter.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/animator/AnimationEventTrigger.h"
#include "src/character/animator/AnimatorMonitor.h"
#include "src/character/animator/AnimatorParameters.h"
#include "src/character/animator/ChildAnimatorMonitor.h"
#include "src/character/network/NetworkCharacter.h"
#include "src/core/StoredPrefs.h"

#include "engine/animation/Animator.h"

using namespace AbilityTest;
using namespace Controller::Character;
using Controller::AnimatorEvents;
using P = AnimatorParameters;

namespace {

// Builds characters from the authored controller and drives their monitors directly. Results are
// read back from the animators' parameters, or counted through events subscribed on the
// character's object.
class AnimatorMonitorTest : public AssetsFixture {
protected:
    const Engine::AnimatorController* Controller()
    {
        // Main and child animators get the same controller, so one parameter hash can be looked up
        // on both and mirrored values compared.
        return Engine::AssetStore::Main().Load<Engine::AnimatorController>("Animation/Character/Controller");
    }

    // A character root with an animator and its monitor; Kind adds the character component.
    template <typename Kind = void>
    AnimatorMonitor& MakeCharacter(const char* name = "Hero")
    {
        // The object stays inactive until everything is attached, so the monitor finds its
        // controller and character component when it comes alive.
        Engine::SceneObject& root = MakeInactive(name);
        auto& animator = root.AddComponent<Engine::Animator>();
        animator.m_Controller = Controller();
        // With the default void, no character is added. The branch has to be resolved at compile
        // time, since AddComponent<void> could not be instantiated.
        if constexpr (!std::is_void_v<Kind>) {
            root.AddComponent<Kind>();
            root.AddComponent<Controller::Network::NetworkCharacter>();
        }
        auto& monitor = root.AddComponent<AnimatorMonitor>();
        root.SetActive(true);
        return monitor;
    }
    ChildAnimatorMonitor& MakeChild(AnimatorMonitor& parent)
    {
        // The arms are parented to the character but not registered with its monitor. That is left
        // to the test, which lets a child join late or not at all.
        Engine::SceneObject& arms = world.CreateObject("Arms", &parent.GetTransform());
        arms.SetActive(false);
        arms.AddComponent<Engine::Animator>().m_Controller = Controller();
        auto& child = arms.AddComponent<ChildAnimatorMonitor>();
        arms.SetActive(true);
        return child;
    }
    // A trigger is read like a bool, and reading doesn't consume it. The tests therefore set and
    // reset triggers by hand to see what the next call does.
    static bool Trigger(const Engine::Animator* a, int hash) { return a->GetBool(hash); }
};

} // namespace

TEST_F(AnimatorMonitorTest, TheAbilityIndexFiresTheChangeTriggerOnlyWhenItChangesToAPositiveValue)
{
    AnimatorMonitor& monitor = MakeCharacter();
    Engine::Animator* a = monitor.AnimationController();
    // From 0 to 2 is a change to a positive value, so both the index and the trigger are expected.
    monitor.SetAbilityIndexParameter(2);
    EXPECT_EQ(a->GetInteger(P::AbilityIndexHash), 2);
    EXPECT_TRUE(Trigger(a, P::AbilityChangeHash));

    a->ResetTrigger(P::AbilityChangeHash);
    monitor.SetAbilityIndexParameter(2);   // unchanged: the trigger stays untouched
    EXPECT_FALSE(Trigger(a, P::AbilityChangeHash));

    // Armed by hand, so that index 0 has something to clear; otherwise a call that left the
    // trigger alone would pass as well.
    a->SetTrigger(P::AbilityChangeHash);
    monitor.SetAbilityIndexParameter(0);   // index 0 clears instead of firing
    EXPECT_EQ(a->GetInteger(P::AbilityIndexHash), 0);
    EXPECT_FALSE(Trigger(a, P::AbilityChangeHash));

    // The return value tells whether the flag changed: clearing a clear trigger gives false,
    // setting it gives true, and setting it again gives false.
    EXPECT_FALSE(monitor.SetAbilityChangeParameter(false));   // already clear
    EXPECT_TRUE(monitor.SetAbilityChangeParameter(true));
    EXPECT_FALSE(monitor.SetAbilityChangeParameter(true));
}

TEST_F(AnimatorMonitorTest, ItemStatesFireTheirChangeTriggerOnceAndAlwaysReachTheChildren)
{
    AnimatorMonitor& monitor = MakeCharacter();
    Engine::Animator* a = monitor.AnimationController();
    ChildAnimatorMonitor& early = MakeChild(monitor);
    monitor.RegisterChildAnimatorMonitor(&early);

    // Only slot 1 is addressed. Its trigger must fire on the main animator and on the registered
    // child, while slot 0 stays quiet.
    EXPECT_TRUE(monitor.SetSlotItemStateParameter(1, AnimatorStates::UseState));
    EXPECT_EQ(a->GetInteger(P::SlotItemStateHash[1]), AnimatorStates::UseState);
    EXPECT_TRUE(Trigger(a, P::SlotItemStateChangeHash[1]));
    EXPECT_FALSE(Trigger(a, P::SlotItemStateChangeHash[0]));
    EXPECT_TRUE(Trigger(early.AnimationController(), P::SlotItemStateChangeHash[1]));

    // The same state again: no trigger here, but a child that joined since still gets it.
    a->ResetTrigger(P::SlotItemStateChangeHash[1]);
    ChildAnimatorMonitor& late = MakeChild(monitor);
    monitor.RegisterChildAnimatorMonitor(&late);
    // The return value speaks for the main animator only: it is false here although the late child
    // does receive both state and trigger.
    EXPECT_FALSE(monitor.SetSlotItemStateParameter(1, AnimatorStates::UseState));
    EXPECT_FALSE(Trigger(a, P::SlotItemStateChangeHash[1]));
    EXPECT_EQ(late.AnimationController()->GetInteger(P::SlotItemStateHash[1]), AnimatorStates::UseState);
    EXPECT_TRUE(Trigger(late.AnimationController(), P::SlotItemStateChangeHash[1]));

    // Back to the default state clears the trigger everywhere instead of setting it.
    a->SetTrigger(P::SlotItemStateChangeHash[1]);
    // Going from the use state to the default state counts as a change, hence true. The main
    // trigger was armed by hand just before, while both children still hold theirs from the
    // earlier calls.
    EXPECT_TRUE(monitor.SetSlotItemStateParameter(1, AnimatorStates::DefaultState));
    EXPECT_FALSE(Trigger(a, P::SlotItemStateChangeHash[1]));
    EXPECT_FALSE(Trigger(early.AnimationController(), P::SlotItemStateChangeHash[1]));
    EXPECT_FALSE(Trigger(late.AnimationController(), P::SlotItemStateChangeHash[1]));

    // Slots out of range change nothing.
    EXPECT_FALSE(monitor.SetSlotItemStateParameter(2, AnimatorStates::UseState));
    EXPECT_FALSE(monitor.SetItemStateIndexChangeParameter(-1, true));
}

TEST_F(AnimatorMonitorTest, MovementAndItemParametersAreMirroredOntoChildrenWhichDampTheAxes)
{
    AnimatorMonitor& monitor = MakeCharacter();
    Engine::Animator* a = monitor.AnimationController();
    ChildAnimatorMonitor& child = MakeChild(monitor);
    Engine::Animator* c = child.AnimationController();
    monitor.RegisterChildAnimatorMonitor(&child);

    monitor.SetForwardMovementParameter(1.0f);
    monitor.SetHorizontalMovementParameter(-1.0f);
    monitor.SetIsMovingParameter(true);
    monitor.SetSlotItemIdParameter(0, 7);
    monitor.SetSlotItemSubstateParameter(0, AnimatorUseSubStates::UseDefaultState);
    // The main animator takes the axis values at once, undamped; only the child lags behind.
    EXPECT_EQ(a->GetFloat(P::ForwardHash), 1.0f);
    EXPECT_EQ(a->GetFloat(P::HorizontalHash), -1.0f);
    // One physics step of a 0.1 s damping moves the child's axes part of the way.
    EXPECT_GT(c->GetFloat(P::ForwardHash), 0.0f);
    EXPECT_LT(c->GetFloat(P::ForwardHash), 1.0f);
    EXPECT_LT(c->GetFloat(P::HorizontalHash), 0.0f);
    EXPECT_GT(c->GetFloat(P::HorizontalHash), -1.0f);
    // Bools and integers can't be blended, so the child holds their full values straight away.
    EXPECT_TRUE(c->GetBool(P::IsMovingHash));
    EXPECT_EQ(c->GetInteger(P::SlotItemIdHash[0]), 7);
    EXPECT_EQ(c->GetInteger(P::SlotItemSubstateHash[0]), AnimatorUseSubStates::UseDefaultState);

    // The ability parameters stay on the main animator.
    monitor.SetAbilityIndexParameter(3);
    monitor.SetAbilityIntDataParameter(5);
    // 0 and -1 are the values the child holds when nothing is forwarded; 3 and 5 must not show up
    // here.
    EXPECT_EQ(c->GetInteger(P::AbilityIndexHash), 0);
    EXPECT_EQ(c->GetInteger(P::AbilityIntDataHash), -1);

    monitor.EnableOrDisable(false);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_FALSE(c->IsEnabled());
    monitor.EnableOrDisable(true);
    EXPECT_TRUE(c->IsEnabled());

    monitor.UnregisterChildAnimatorMonitor(&child);
    // After unregistering, the child keeps the last value it received, 7, and no longer sees the
    // 9.
    monitor.SetSlotItemIdParameter(0, 9);
    EXPECT_EQ(c->GetInteger(P::SlotItemIdHash[0]), 7);
}

TEST_F(AnimatorMonitorTest, ChildRegistrationRefusesDuplicatesAndStrangersWithALogLine)
{
    AnimatorMonitor& monitor = MakeCharacter();
    ChildAnimatorMonitor& child = MakeChild(monitor);
    // Started before the first registration, so the counts also show that the successful calls log
    // nothing of the kind: two calls each way, one line each.
    Engine::Log::ScopedCapture capture;
    monitor.RegisterChildAnimatorMonitor(&child);
    monitor.RegisterChildAnimatorMonitor(&child);
    EXPECT_EQ(monitor.ChildCount(), 1);
    EXPECT_EQ(capture.Count("Already contains this child animator monitor."), 1u);
    monitor.UnregisterChildAnimatorMonitor(&child);
    monitor.UnregisterChildAnimatorMonitor(&child);
    EXPECT_EQ(monitor.ChildCount(), 0);
    EXPECT_EQ(capture.Count("Doesn't contain this child animator monitor."), 1u);

    // A child destroyed without unregistering is skipped, then forgotten.
    monitor.RegisterChildAnimatorMonitor(&child);
    // Leaves a dead entry in the monitor's list. The next parameter call has to step over it
    // without touching the destroyed child.
    world.DestroyImmediate(child.GetSceneObject());
    monitor.SetForwardMovementParameter(0.5f);
    // Registering another child is what drops the dead entry, so the count is 1 and not 2.
    monitor.RegisterChildAnimatorMonitor(&MakeChild(monitor));
    EXPECT_EQ(monitor.ChildCount(), 1);
}

TEST_F(AnimatorMonitorTest, ClipEventsAreRaisedOnceByTheModelInUse)
{
    AnimatorMonitor& bot = MakeCharacter<NpcCharacter>("Bot");
    AnimatorMonitor& player = MakeCharacter<PlayerCharacter>("Player");
    // Initializing with id 0 makes this the local player, whose events are filtered by
    // perspective. The bot is never initialized and is expected to raise events in either
    // perspective.
    player.GetSceneObject().GetComponent<PlayerCharacter>()->Initialize(0);
    ASSERT_EQ(PlayerCharacter::Local(), player.GetSceneObject().GetComponent<PlayerCharacter>());
    // The arms are not registered with the monitors; each one is called directly below and has to
    // find its character by itself.
    ChildAnimatorMonitor& playerArms = MakeChild(player);
    ChildAnimatorMonitor& botArms = MakeChild(bot);

    int playerRaised = 0;
    int botRaised = 0;
    auto onPlayer = [&] { ++playerRaised; };
    auto onBot = [&] { ++botRaised; };
    const std::string_view name = AnimatorEvents::OnAnimatorItemReloadComplete.name;
    Corekit::EventHandler::Subscribe(Corekit::EventScope(player.GetSceneObject()), name,
                                     Corekit::Delegate<>::FromCallable(onPlayer));
    Corekit::EventHandler::Subscribe(Corekit::EventScope(bot.GetSceneObject()), name,
                                     Corekit::Delegate<>::FromCallable(onBot));

    // One row per call: the saved perspective, the clip event, the model that receives it, and how
    // often each character should raise the item event.
    struct Case {
        bool firstPersonSaved;
        const char* call;   // the clip event's name, before ':'
        bool fromArms;
        int playerExpected;
        int botExpected;
    };
    // The player's count changes with the perspective, while the bot's is 1 for each valid call.
    // An FP call sent to the body or an unknown name raises nothing for either.
    const Case cases[] = {
        {true, "ExecuteEventTP", false, 0, 1},   // the player's body is hidden in first person
        {true, "ExecuteEventFP", true, 1, 1},
        {false, "ExecuteEventTP", false, 1, 1},
        {false, "ExecuteEventFP", true, 0, 1},   // the arms are not in use in third person
        {true, "ExecuteEvent", false, 1, 1},     // unfiltered, from either model
        {false, "ExecuteEvent", true, 1, 1},
        {true, "ExecuteEventFP", false, 0, 0},   // the body's monitor has no FP call
        {true, "Unknown", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.call << (c.fromArms ? " from the arms" : " from the body")
                                          << (c.firstPersonSaved ? ", first person" : ", third person"));
        // The filter reads the perspective from the stored preference, so it has to be written
        // before the events are sent.
        Corekit::StoredPrefs::SetBool("IsFirstPerson", c.firstPersonSaved);
        playerRaised = botRaised = 0;
        // The text a clip would carry: the call, a colon, then the name of the event to raise on
        // the character.
        const std::string event = std::string(c.call) + ":" + std::string(name);
        if (c.fromArms) {
            playerArms.OnAnimationEvent(event);
            botArms.OnAnimationEvent(event);
        } else {
            player.OnAnimationEvent(event);
            bot.OnAnimationEvent(event);
        }
        EXPECT_EQ(playerRaised, c.playerExpected);
        EXPECT_EQ(botRaised, c.botExpected);
    }
    // Names that are not calls belong to the animator's other receivers.
    playerRaised = 0;
    // Neither half is enough: first an event name without a call, then a call with nothing after
    // the colon.
    player.OnAnimationEvent(name);
    player.OnAnimationEvent("ExecuteEvent:");
    EXPECT_EQ(playerRaised, 0);
}

TEST_F(AnimatorMonitorTest, AClipsEventReachesTheMonitorThroughTheAnimator)
{
    Engine::AnimationClip clip;
    clip.m_Length = 1.0f;
    clip.m_Events.push_back({});
    clip.m_Events.back().m_Time = 0.25f;
    clip.m_Events.back().m_Name = "ExecuteEvent:" + std::string(AnimatorEvents::OnCharacterAnimatorClimbingComplete.name);
    Engine::AnimatorController controller;
    // One layer with a single state is enough for the animator to play the clip from its start.
    controller.m_Layers.emplace_back();
    controller.m_Layers.back().m_States.emplace_back();
    controller.m_Layers.back().m_States.back().m_Name = "Climb";
    controller.m_Layers.back().m_States.back().m_Clip = &clip;

    Engine::SceneObject& root = MakeInactive("Climber");
    root.AddComponent<Engine::Animator>().m_Controller = &controller;
    auto& monitor = root.AddComponent<AnimatorMonitor>();
    root.SetActive(true);
    int raised = 0;
    auto onClimbed = [&] { ++raised; };
    Corekit::EventHandler::Subscribe(Corekit::EventScope(root), AnimatorEvents::OnCharacterAnimatorClimbingComplete,
                                     Corekit::Delegate<>::FromCallable(onClimbed));
    Engine::AnimatorScratch scratch;
    // The first step ends at 0.2 s, short of the event at 0.25 s. The second ends at 0.3 s and
    // crosses it, so it is raised exactly once.
    monitor.AnimationController()->Evaluate(0.2f, scratch);
    EXPECT_EQ(raised, 0);
    monitor.AnimationController()->Evaluate(0.1f, scratch);
    EXPECT_EQ(raised, 1);
}

TEST_F(AnimatorMonitorTest, RebuildNamesTheCharacterAndLeavesNoAbilityChangePending)
{
    AnimatorMonitor& monitor = MakeCharacter<NpcCharacter>("Bot");
    Engine::Animator* a = monitor.AnimationController();
    auto* bot = monitor.GetSceneObject().GetComponent<NpcCharacter>();
    EXPECT_EQ(monitor.Character(), bot);   // known from the start, for the event filter
    monitor.SetAbilityIndexParameter(1);
    ASSERT_TRUE(Trigger(a, P::AbilityChangeHash));
    // Rebuild clears the pending trigger but keeps the index, so the animator still knows ability
    // 1 without starting a change to it.
    monitor.Rebuild(bot);
    EXPECT_EQ(monitor.Character(), bot);
    EXPECT_FALSE(Trigger(a, P::AbilityChangeHash));
    EXPECT_EQ(a->GetInteger(P::AbilityIndexHash), 1);
}

// --- AnimationEventTrigger ------------------------------------------------------------------------

namespace {

// Holds one trigger whose completions are counted, and a hero object that serves as the scope of
// the animator event. Tests choose event or timed mode through the trigger's fields.
class AnimationEventTriggerTest : public AssetsFixture {
protected:
    AnimationEventTriggerTest()
    {
        trigger.OnEvent.Add(Corekit::Delegate<>::FromCallable(onComplete));
    }
    void Raise() { Corekit::EventHandler::Execute(Corekit::EventScope(hero), AnimatorEvents::OnAnimatorItemUseComplete); }

    int completed = 0;
    // Declared before the trigger, so it is built first and destroyed last; the trigger's delegate
    // is made from it.
    std::function<void()> onComplete = [this] { ++completed; };
    Engine::SceneObject& hero = world.CreateObject("Hero");
    AnimationEventTrigger trigger;
};

} // namespace

TEST_F(AnimationEventTriggerTest, EventModeCompletesOnceOnTheNamedEventWhileWaiting)
{
    // Switches to event mode. The tests that leave this alone run on the duration instead.
    trigger.m_WaitForAnimationEvent = true;
    trigger.SubscribeUnsubscribeAnimationEvent(true, &hero, AnimatorEvents::OnAnimatorItemUseComplete, nullptr);
    Raise();   // no wait in progress: ignored
    EXPECT_EQ(completed, 0);

    EXPECT_FALSE(trigger.WaitForEvent(false));   // no timer in event mode
    EXPECT_TRUE(trigger.IsWaiting());
    // The first raise completes the wait and ends it, so the second finds nothing to complete and
    // the count stays at 1.
    Raise();
    Raise();
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(trigger.IsWaiting());

    // Unsubscribed, the event no longer completes a wait; NotifyEventListeners still does.
    trigger.SubscribeUnsubscribeAnimationEvent(false, &hero, AnimatorEvents::OnAnimatorItemUseComplete, nullptr);
    trigger.WaitForEvent(false);
    Raise();
    EXPECT_EQ(completed, 1);
    // Completes the wait still open from above, by hand. The repeat does nothing, because the
    // first call ended the wait.
    trigger.NotifyEventListeners();
    trigger.NotifyEventListeners();
    EXPECT_EQ(completed, 2);
}

TEST_F(AnimationEventTriggerTest, TimedModeCompletesAfterTheDurationAndIgnoresTheEvent)
{
    trigger.m_Duration = 0.5f;
    // Subscribed although the duration decides here, so that the raise below really reaches the
    // trigger and is seen to be ignored.
    trigger.SubscribeUnsubscribeAnimationEvent(true, &hero, AnimatorEvents::OnAnimatorItemUseComplete, nullptr);
    const Corekit::ScheduledEvent timer = trigger.WaitForEvent(false);
    ASSERT_TRUE(timer.IsPending());
    // Asking again without a reset returns the same timer instead of starting a second one, so the
    // completion is neither delayed nor doubled.
    EXPECT_EQ(trigger.WaitForEvent(false), timer);   // a wait in progress is kept
    Raise();
    StepFrames(20);   // 0.33 s
    EXPECT_EQ(completed, 0);
    StepFrames(12);   // 0.53 s
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(trigger.IsWaiting());
    EXPECT_FALSE(trigger.PendingTimer());

    // Reset restarts the wait; a cancel hands back the timer and nothing completes.
    trigger.WaitForEvent(false);
    StepFrames(20);
    // Passing true replaces the running timer. Without the restart, the 0.5 s would run out during
    // the next 20 frames.
    const Corekit::ScheduledEvent restarted = trigger.WaitForEvent(true);
    StepFrames(20);
    EXPECT_EQ(completed, 1);   // 0.67 s after the first wait, 0.33 s after the reset
    EXPECT_EQ(trigger.CancelWaitForEvent(), restarted);
    EXPECT_FALSE(restarted.IsPending());
    // Brings the time since the reset to 50 frames, about 0.83 s, well past the duration; a timer
    // that survived the cancel would have fired by now.
    StepFrames(30);
    EXPECT_EQ(completed, 1);
}

TEST_F(AnimationEventTriggerTest, AZeroDurationCompletesInsideTheWait)
{
    // With no duration there is nothing to schedule: listeners run before WaitForEvent returns,
    // and the returned handle is empty. Callers must be ready for completion inside the call.
    EXPECT_FALSE(trigger.WaitForEvent(false));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(trigger.IsWaiting());
}

TEST_F(AnimationEventTriggerTest, ATriggerDestroyedMidWaitLeavesNothingBehind)
{
    int otherCompleted = 0;
    auto onOther = [&] { ++otherCompleted; };
    {
        // The inner block destroys the trigger while both its timer and its event subscription are
        // still live.
        AnimationEventTrigger doomed;
        doomed.m_Duration = 0.2f;
        doomed.OnEvent.Add(Corekit::Delegate<>::FromCallable(onOther));
        doomed.SubscribeUnsubscribeAnimationEvent(true, &hero, AnimatorEvents::OnAnimatorItemUseComplete, nullptr);
        ASSERT_TRUE(doomed.WaitForEvent(false).IsPending());
    }
    // Zero is the right count because the test class's own trigger is not subscribed in this test.
    EXPECT_EQ(Corekit::EventHandler::ListenerCount(Corekit::EventScope(hero), AnimatorEvents::OnAnimatorItemUseComplete), 0u);
    // 30 frames are about 0.5 s, past the 0.2 s duration. The raise afterwards checks the other
    // path by which a destroyed trigger could still be called.
    StepFrames(30);
    Raise();
    EXPECT_EQ(otherCompleted, 0);
}
