/*
 * Exercises the event bus behind EventHandler and the delegates it stores: call order, scopes,
 * argument matching, changes during a raise, dead listeners and the raise observer. Typically a
 * Probe is bound to a Delegate, subscribed under a name and called through Execute, and the labels
 * it wrote to the fixture's journal are compared with an expected list. The bus is reached through
 * static calls and keeps its state between them, so the expected counts assume that each test
 * starts with an empty bus. Probes are locals of the test bodies and must outlive every raise that
 * can reach them.
 */
#include "CoreTestSupport.h"

#include "src/core/EventHandler.h"
#include "engine/core/Reflected.h"
#include "engine/diagnostics/AllocCounter.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Corekit;
using namespace CoreTest;

namespace {

// A listener that writes its label into a shared journal when called, and can run an extra
// action from inside the call.
struct Probe {
    // Not owned. On() dereferences it unchecked, so a probe needs a journal before it is raised;
    // MakeProbe supplies the fixture's.
    std::vector<std::string>* journal = nullptr;
    std::string label;
    // Empty by default, in which case On() just records the label.
    std::function<void()> during;

    void On()
    {
        // The label goes in before the action runs, so a nested raise writes its labels after this
        // one, and an action that throws still leaves its trace in the journal.
        journal->push_back(label);
        if (during) {
            during();
        }
    }
    // Same signature as On(), so a delegate to it differs from one to On() in the method alone.
    void Other() {}
    void OnInt(int v) { journal->push_back(label + ":" + std::to_string(v)); }
    void OnFloat(float v) { journal->push_back(label + ":f" + std::to_string(static_cast<int>(v))); }
    void OnConstRef(const std::string& v) { journal->push_back(label + ":" + v); }
    // The sum shows that all six values arrived: 1 to 6 give 21, and a lost or repeated one would
    // change it.
    void OnSix(int a, int b, int c, int d, int e, int f) { journal->push_back(label + ":" + std::to_string(a + b + c + d + e + f)); }

    // Makes a new delegate on each call. Unsubscribing with a second Callback() still works
    // because delegates compare by method and object, not by identity. The object is this probe,
    // so a copy of the probe counts as another listener.
    Delegate<> Callback() { return Bind<&Probe::On>(this); }
};

// Has its method bound once through a Derived pointer and once through a Base pointer, to check
// that both give the same listener.
struct Base {
    virtual ~Base() = default;
    std::vector<std::string>* journal = nullptr;
    void OnBase() { journal->push_back("base"); }
};
struct Derived : Base {};

struct Shape {
    virtual ~Shape() = default;
};
struct Circle : Shape {};

// A plain authored record seen through its base, as abilities are.
struct Record : Engine::Reflected {};
// Gets registered by name in the observer test, so that a Record pointer to it can be rendered
// with its real type.
struct Square : Record {};

// A listener that is itself an engine object, so destroying its holder leaves a subscription whose
// target is known to be gone.
class ListenerComponent : public Engine::Component {
public:
    int calls = 0;
    void OnPing() { ++calls; }
};

enum class Outcome { None, Win, Lose };

// Shared by the whole process and not reset by the fixture, so a test sets it to zero before it
// measures.
int g_freeCalls = 0;
// Adds the argument rather than one, so the total shows both that the call happened and which
// value it carried.
void FreeListener(int v) { g_freeCalls += v; }
void OtherFreeListener(int v) { g_freeCalls -= v; }

class CoreEventBus : public CoreFixture {
protected:
    // Destroyed before the base fixture tears down the world, as derived members go first. A probe
    // called by an object's teardown hook would therefore write into a dead vector.
    std::vector<std::string> journal;
    Probe MakeProbe(std::string label) { return Probe{&journal, std::move(label), {}}; }
};

} // namespace

TEST_F(CoreEventBus, RaisingWithoutListenersDoesNothingAndReportsNothing)
{
    // Opened before the first raise, so that a message from any of the calls below is caught.
    Engine::Log::ScopedCapture capture;
    Engine::SceneObject& character = world.CreateObject("Character");
    EventHandler::Execute("OnMatchStarted");
    EventHandler::Execute("OnMatchPaused", true);
    EventHandler::Execute(character, "OnCharacterDeath", 3);
    // A null scope is accepted as quietly as a live object nobody listens to.
    EventHandler::Execute(static_cast<Engine::SceneObject*>(nullptr), "OnCharacterDeath", 3);
    EXPECT_TRUE(capture.Entries().empty());
    // Raising must look names up without creating them; otherwise each unheard event would leave
    // an entry behind.
    EXPECT_FALSE(EventHandler::HasEvent("OnMatchStarted"));
    EXPECT_EQ(EventHandler::ScopeCount(), 0u);
}

TEST_F(CoreEventBus, NewestListenerRunsFirstAndDuplicatesRunTwice)
{
    Probe a = MakeProbe("A"), b = MakeProbe("B"), c = MakeProbe("C");
    EventHandler::Subscribe("OnRoundPrepare", a.Callback());
    EventHandler::Subscribe("OnRoundPrepare", b.Callback());
    EventHandler::Subscribe("OnRoundPrepare", c.Callback());
    EventHandler::Subscribe("OnRoundPrepare", a.Callback());   // A twice: oldest and newest
    EventHandler::Execute("OnRoundPrepare");
    // The list holds A, B, C, A from oldest to newest and is walked from its end.
    EXPECT_EQ(journal, (std::vector<std::string>{"A", "C", "B", "A"}));

    // One Unsubscribe removes the oldest A: the newest stays on top.
    journal.clear();
    // Leaves B, C, A. Had the newest A gone instead, the next raise would give C, B, A.
    EventHandler::Unsubscribe("OnRoundPrepare", a.Callback());
    EventHandler::Execute("OnRoundPrepare");
    EXPECT_EQ(journal, (std::vector<std::string>{"A", "C", "B"}));

    // Unsubscribing what was never subscribed changes nothing.
    journal.clear();
    Probe stranger = MakeProbe("X");
    EventHandler::Unsubscribe("OnRoundPrepare", stranger.Callback());
    EventHandler::Unsubscribe("NoSuchEvent", stranger.Callback());
    EventHandler::Unsubscribe("OnRoundPrepare", Bind<&Probe::OnInt>(&a));   // same object, other signature
    EventHandler::Execute("OnRoundPrepare");
    EXPECT_EQ(journal, (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(EventHandler::ListenerCount("OnRoundPrepare"), 3u);
}

TEST_F(CoreEventBus, ScopedEventsReachOnlyTheirObject)
{
    Engine::SceneObject& x = world.CreateObject("X");
    Engine::SceneObject& y = world.CreateObject("Y");
    Probe onX = MakeProbe("x"), onGlobal = MakeProbe("global");
    EventHandler::Subscribe(x, "OnCharacterDeath", onX.Callback());
    EventHandler::Subscribe("OnCharacterDeath", onGlobal.Callback());

    // Neither x's listener nor the global one may hear this: a scoped raise does not fall back to
    // the unscoped list of the same name.
    EventHandler::Execute(y, "OnCharacterDeath");
    EXPECT_TRUE(journal.empty());
    // The reverse holds too: a raise without a scope does not spread to the scoped listeners.
    EventHandler::Execute("OnCharacterDeath");
    EXPECT_EQ(journal, (std::vector<std::string>{"global"}));
    journal.clear();
    EventHandler::Execute(&x, "OnCharacterDeath");
    EXPECT_EQ(journal, (std::vector<std::string>{"x"}));

    // The last scoped subscription gone: neither the name nor the object stays a key.
    EXPECT_TRUE(EventHandler::HasScope(x));
    EventHandler::Unsubscribe(x, "OnCharacterDeath", onX.Callback());
    EXPECT_FALSE(EventHandler::HasScope(x));
    EXPECT_EQ(EventHandler::ScopeCount(), 0u);
    EventHandler::Unsubscribe("OnCharacterDeath", onGlobal.Callback());
    EXPECT_FALSE(EventHandler::HasEvent("OnCharacterDeath"));

    // Also when the last listener leaves from inside its own call: gone once the raise ends.
    Probe leaving = MakeProbe("leaving");
    // The delegate is built anew inside the call and still matches the subscribed one. The list is
    // in use at this moment, so the emptied scope has to disappear when the raise finishes,
    // without a further call to the bus.
    leaving.during = [&] { EventHandler::Unsubscribe(x, "OnCharacterRevive", leaving.Callback()); };
    EventHandler::Subscribe(x, "OnCharacterRevive", leaving.Callback());
    EventHandler::Execute(x, "OnCharacterRevive");
    EXPECT_EQ(journal.back(), "leaving");
    EXPECT_FALSE(EventHandler::HasScope(x));
}

TEST_F(CoreEventBus, NamesAndScopesThatEmptiedAreReusedWithoutTheirOldListeners)
{
    // Emptied entries are kept for the next new name or scope: what they held must not follow.
    Engine::SceneObject& x = world.CreateObject("X");
    Engine::SceneObject& y = world.CreateObject("Y");
    Probe old = MakeProbe("old"), fresh = MakeProbe("fresh");
    EventHandler::Subscribe(x, "OnCharacterDeath", old.Callback());
    EventHandler::Subscribe("OnRoundPrepare", old.Callback());
    // Two ways of emptying are covered: the scoped entry loses its last listener here, and the
    // global one is dropped by Clear.
    EventHandler::Unsubscribe(x, "OnCharacterDeath", old.Callback());
    EventHandler::Clear();

    EventHandler::Subscribe(y, "OnCharacterRevive", fresh.Callback());
    EventHandler::Subscribe("OnRoundStarted", fresh.Callback());
    // The old names and the old scope are raised after their entries may have been taken over by
    // new ones. A leftover listener or key would put "old" or "fresh" into the journal.
    EventHandler::Execute(x, "OnCharacterDeath");
    EventHandler::Execute(y, "OnCharacterDeath");
    EventHandler::Execute("OnRoundPrepare");
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(EventHandler::HasScope(x));
    EXPECT_FALSE(EventHandler::HasEvent("OnRoundPrepare"));
    // Just y counts; x must not linger as a scope without listeners.
    EXPECT_EQ(EventHandler::ScopeCount(), 1u);

    EventHandler::Execute(y, "OnCharacterRevive");
    EventHandler::Execute("OnRoundStarted");
    EXPECT_EQ(journal, (std::vector<std::string>{"fresh", "fresh"}));
    EXPECT_EQ(EventHandler::ListenerCount(y, "OnCharacterRevive"), 1u);
    EXPECT_EQ(EventHandler::ListenerCount("OnRoundStarted"), 1u);
}

TEST_F(CoreEventBus, AnEntryThatEmptiedTakesALongerNameWithoutAllocating)
{
    // Items put away and equipped again every round move entries between names of any length.
    Engine::SceneObject& x = world.CreateObject("X");
    Probe probe = MakeProbe("p");
    // This first round pays for the allocations, so that the measured part below starts with an
    // emptied entry to reuse.
    EventHandler::Subscribe(x, "OnUse", probe.Callback());
    EventHandler::Unsubscribe(x, "OnUse", probe.Callback());

    // Nothing else may allocate between the two readings. Callback() is called inside the measured
    // stretch, so building a delegate has to be free of allocations as well.
    const std::uint64_t before = AllocCounter::Count();
    // The name has 30 characters, more than the common standard libraries store inside a
    // std::string, so the reused entry must already have room for it.
    EventHandler::Subscribe(x, "OnAnimatorItemReloadDetachClip", probe.Callback());
    EventHandler::Unsubscribe(x, "OnAnimatorItemReloadDetachClip", probe.Callback());
    EXPECT_EQ(AllocCounter::Count() - before, 0u);
}

TEST_F(CoreEventBus, ListenersAreMatchedByExactDeclaredArgumentTypes)
{
    Probe p = MakeProbe("p");
    Derived derived;
    derived.journal = &journal;
    // Listeners of different signatures share one name here. A raise calls those whose argument
    // types match and passes over the rest without an error.
    EventHandler::Subscribe("OnEvent", Bind<&Probe::OnInt>(&p));
    EventHandler::Subscribe("OnEvent", Bind<&Probe::OnConstRef>(&p));   // const std::string& -> std::string
    EventHandler::Subscribe("OnShape", Delegate<Shape*>([](Shape* const&) { g_freeCalls += 100; }));

    struct Case {
        const char* what;
        // Kept as a function so that the raise happens in the loop, after the journal was cleared,
        // and not while the table is built.
        std::function<void()> raise;
        std::vector<std::string> expected;
    };
    Circle circle;
    // No conversion is applied, not even a harmless one: long and int are distinct types even on
    // platforms where they have the same size. A by-reference parameter is matched by its plain
    // type, so a std::string value reaches OnConstRef.
    const Case cases[] = {
        {"no arguments", [] { EventHandler::Execute("OnEvent"); }, {}},
        {"int", [] { EventHandler::Execute("OnEvent", 7); }, {"p:7"}},
        {"float is not int", [] { EventHandler::Execute("OnEvent", 7.0f); }, {}},
        {"long is not int", [] { EventHandler::Execute("OnEvent", 7L); }, {}},
        {"two ints", [] { EventHandler::Execute("OnEvent", 7, 8); }, {}},
        {"std::string", [] { EventHandler::Execute("OnEvent", std::string("hi")); }, {"p:hi"}},
        {"string_view is not std::string", [] { EventHandler::Execute("OnEvent", std::string_view("hi")); }, {}},
    };
    for (const Case& c : cases) {
        journal.clear();
        c.raise();
        EXPECT_EQ(journal, c.expected) << c.what;
    }

    // A Circle* argument is not a Shape* argument unless the raiser names the declared type.
    g_freeCalls = 0;
    // The argument type is deduced as Circle*, which matches no listener. In the second raise the
    // explicit template argument converts the pointer before the lookup.
    EventHandler::Execute("OnShape", &circle);
    EXPECT_EQ(g_freeCalls, 0);
    EventHandler::Execute<Shape*>("OnShape", &circle);
    EXPECT_EQ(g_freeCalls, 100);
}

TEST_F(CoreEventBus, DelegatesCompareBySameMethodOnSameObject)
{
    Probe a = MakeProbe("a"), b = MakeProbe("b");
    // Its journal stays null, so the delegates bound to it may be compared and subscribed but not
    // called.
    Derived d;
    const Delegate<> viaDerived = Bind<&Base::OnBase>(&d);
    const Delegate<> viaBase = Bind<&Base::OnBase>(static_cast<Base*>(&d));
    auto lambda = [] { ++g_freeCalls; };
    int counter = 0;
    // Captures a variable and so cannot become a function pointer. FromCallable tells such
    // callables apart by address, which is why the same object is passed twice.
    auto counting = [&counter] { ++counter; };

    struct Case {
        const char* what;
        bool equal;
        bool actual;
    };
    // The comparisons are evaluated while the table is built; the loop merely reports them, naming
    // the row that failed.
    const Case cases[] = {
        {"same method, same object, bound twice", true, Bind<&Probe::On>(&a) == Bind<&Probe::On>(&a)},
        {"same method, other object", false, Bind<&Probe::On>(&a) == Bind<&Probe::On>(&b)},
        {"other method, same object", false, Bind<&Probe::On>(&a) == Bind<&Probe::Other>(&a)},
        {"through a derived or a base pointer", true, viaDerived == viaBase},
        {"free function equals itself", true, Delegate<int>(&FreeListener) == Bind<&FreeListener>()},
        {"two free functions", false, Delegate<int>(&FreeListener) == Delegate<int>(&OtherFreeListener)},
        {"capture-less lambda equals itself", true, Delegate<>(lambda) == Delegate<>(lambda)},
        {"callable by address", true, Delegate<>::FromCallable(counting) == Delegate<>::FromCallable(counting)},
        {"null equals null", true, Delegate<>() == Delegate<>(nullptr)},
        {"bound to null is null", true, Bind<&Probe::On>(static_cast<Probe*>(nullptr)).IsNull()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.equal) << c.what;
    }

    // Subscribed through one binding, unsubscribed through another: gone.
    EventHandler::Subscribe("OnBase", viaDerived);
    EventHandler::Unsubscribe("OnBase", viaBase);
    EXPECT_FALSE(EventHandler::HasEvent("OnBase"));

    g_freeCalls = 0;
    EventHandler::Subscribe("OnFree", &FreeListener);
    EventHandler::Execute("OnFree", 5);
    EventHandler::Unsubscribe("OnFree", &FreeListener);
    EventHandler::Execute("OnFree", 5);
    // The first raise adds 5 and the one after the removal adds nothing; a failed Unsubscribe
    // would give 10.
    EXPECT_EQ(g_freeCalls, 5);
    // A method's name starts with an ampersand and a free function's does not. Both include the
    // enclosing namespace, so moving Probe or FreeListener out of the unnamed namespace changes
    // these strings.
    EXPECT_EQ(Bind<&Probe::On>(&a).GetMethodName(), "&{anonymous}::Probe::On");
    EXPECT_EQ(Bind<&FreeListener>().GetMethodName(), "{anonymous}::FreeListener");
}

TEST_F(CoreEventBus, ChangesDuringARaiseAreSafe)
{
    // Listeners subscribed in order A, B, C (so called C, B, A); C acts during its call.
    struct Case {
        const char* what;
        // Takes the probes as parameters because the table is built before they exist; each round
        // of the loop passes its own set.
        std::function<void(Probe& a, Probe& b, Probe& c, Probe& late)> during;   // run inside C
        std::vector<std::string> firstRaise;
        std::vector<std::string> secondRaise;
    };
    // In each row the list starts as A, B, C and is walked from C down. A removal must hide a
    // listener not yet reached without shifting the others, and an addition must stay out of the
    // running raise.
    const Case cases[] = {
        {"C unsubscribes itself: the lower ones still run",
         [](Probe&, Probe&, Probe& c, Probe&) { EventHandler::Unsubscribe("OnTick", c.Callback()); },
         {"C", "B", "A"}, {"B", "A"}},
        {"C subscribes a new listener: it waits for the next raise",
         [](Probe&, Probe&, Probe&, Probe& late) { EventHandler::Subscribe("OnTick", late.Callback()); },
         {"C", "B", "A"}, {"late", "C", "B", "A"}},
        {"C removes A, below it: A is not called, B once",
         [](Probe& a, Probe&, Probe&, Probe&) { EventHandler::Unsubscribe("OnTick", a.Callback()); },
         {"C", "B"}, {"C", "B"}},
        {"C removes A and B: nobody else runs",
         [](Probe& a, Probe& b, Probe&, Probe&) {
             // Both are still ahead of the running raise, so being removed has to be checked right
             // before each call.
             EventHandler::Unsubscribe("OnTick", a.Callback());
             EventHandler::Unsubscribe("OnTick", b.Callback());
         },
         {"C"}, {"C"}},
        {"C removes everyone including itself: the list disappears after the raise",
         [](Probe& a, Probe& b, Probe& c, Probe&) {
             EventHandler::Unsubscribe("OnTick", c.Callback());
             EventHandler::Unsubscribe("OnTick", b.Callback());
             EventHandler::Unsubscribe("OnTick", a.Callback());
         },
         {"C"}, {}},
        {"C clears the bus", [](Probe&, Probe&, Probe&, Probe&) { EventHandler::Clear(); }, {"C"}, {}},
        {"C clears the bus and subscribes again",
         [](Probe&, Probe&, Probe&, Probe& late) {
             // The raise in progress belongs to the cleared list. The new listener has the same
             // event name but must wait for the next raise, hence "C" first and "late" afterwards.
             EventHandler::Clear();
             EventHandler::Subscribe("OnTick", late.Callback());
         },
         {"C"}, {"late"}},
    };
    for (const Case& c : cases) {
        // The previous round's listeners point at probes that were destroyed with its loop body,
        // so they must be gone before the name is raised again.
        EventHandler::Clear();
        journal.clear();
        Probe a = MakeProbe("A"), b = MakeProbe("B"), probeC = MakeProbe("C"), late = MakeProbe("late");
        bool once = true;
        probeC.during = [&] {
            // The action runs in the first raise only. The second raise then shows the list that
            // action left behind, without changing it again.
            if (once) {
                once = false;
                c.during(a, b, probeC, late);
            }
        };
        EventHandler::Subscribe("OnTick", a.Callback());
        EventHandler::Subscribe("OnTick", b.Callback());
        EventHandler::Subscribe("OnTick", probeC.Callback());
        EventHandler::Execute("OnTick");
        EXPECT_EQ(journal, c.firstRaise) << c.what;
        journal.clear();
        EventHandler::Execute("OnTick");
        EXPECT_EQ(journal, c.secondRaise) << c.what;
        // The entry must exist exactly when somebody was left to call: an empty second raise means
        // that the name is gone too.
        EXPECT_EQ(EventHandler::HasEvent("OnTick"), !c.secondRaise.empty()) << c.what;
    }
}

TEST_F(CoreEventBus, NestedRaisesOfTheSameEventEachCallEveryone)
{
    Probe a = MakeProbe("A"), b = MakeProbe("B");
    int depth = 0;
    b.during = [&] {
        // True for the outermost call alone: the inner B sees a depth of 1 and does nothing more,
        // which ends the recursion.
        if (depth++ == 0) {
            EventHandler::Execute("OnNested");
            // The inner raise has finished but the outer one still stands at B with A ahead. The
            // end of an inner raise must therefore not be taken for the end of all raising.
            EventHandler::Unsubscribe("OnNested", a.Callback());   // inside the outer raise
        }
    };
    EventHandler::Subscribe("OnNested", a.Callback());
    EventHandler::Subscribe("OnNested", b.Callback());
    EventHandler::Execute("OnNested");
    // Outer B, inner B and A, then the outer raise skips the removed A.
    EXPECT_EQ(journal, (std::vector<std::string>{"B", "B", "A"}));
    EXPECT_EQ(EventHandler::ListenerCount("OnNested"), 1u);
}

TEST_F(CoreEventBus, AFailingListenerPropagatesAndLeavesTheBusUsable)
{
    Probe a = MakeProbe("A"), thrower = MakeProbe("T");
    // The thrower is subscribed last and so called first, which leaves A as the listener that the
    // exception cuts off.
    thrower.during = [] { throw std::runtime_error("listener failed"); };
    EventHandler::Subscribe("OnFail", a.Callback());
    EventHandler::Subscribe("OnFail", thrower.Callback());
    EXPECT_THROW(EventHandler::Execute("OnFail"), std::runtime_error);
    EXPECT_EQ(journal, (std::vector<std::string>{"T"}));   // A, below it, was not called

    // Not stuck "raising": a removal now takes effect at once.
    EventHandler::Unsubscribe("OnFail", thrower.Callback());
    journal.clear();
    EventHandler::Execute("OnFail");
    EXPECT_EQ(journal, (std::vector<std::string>{"A"}));
    EventHandler::Unsubscribe("OnFail", a.Callback());
    // The name disappears at once. If the failed raise still counted as running, the removals
    // would stay pending and the entry would remain.
    EXPECT_FALSE(EventHandler::HasEvent("OnFail"));
}

TEST_F(CoreEventBus, ScopesAndListenersThatDieAreHandledByHandle)
{
    Engine::Log::ScopedCapture capture;
    Engine::SceneObject& character = world.CreateObject("Character");
    // A handle that can still name the scope after the object is destroyed, when the reference
    // above may no longer be used.
    const Engine::Ref<Engine::SceneObject> scope(&character);
    Probe p = MakeProbe("p");
    EventHandler::Subscribe(character, "OnCharacterRevive", p.Callback());

    // A destroyed listener component is skipped, dropped and reported once.
    Engine::SceneObject& holder = world.CreateObject("Holder");
    auto& listener = holder.AddComponent<ListenerComponent>();
    EventHandler::Subscribe("OnPing", Bind<&ListenerComponent::OnPing>(&listener));
    // The component dies with its holder while still subscribed; its reference is dangling from
    // here on.
    world.DestroyImmediate(holder);
    // This raise finds the dead target, reports it and drops it. The second finds no listener
    // left, so the message count stays at one.
    EventHandler::Execute("OnPing");
    EventHandler::Execute("OnPing");
    EXPECT_EQ(capture.Count("was destroyed without unsubscribing"), 1u);
    EXPECT_FALSE(EventHandler::HasEvent("OnPing"));

    // A destroyed scope can no longer be raised on, and its listener can still unsubscribe.
    world.DestroyImmediate(character);
    EventHandler::Execute(scope, "OnCharacterRevive");
    EXPECT_TRUE(journal.empty());
    // The entry outlives its object until the listener leaves. Unsubscribing by handle still finds
    // it, so a listener's usual cleanup works in whichever order the two die.
    EXPECT_EQ(EventHandler::ScopeCount(), 1u);
    EventHandler::Unsubscribe(scope, "OnCharacterRevive", p.Callback());
    EXPECT_EQ(EventHandler::ScopeCount(), 0u);

    // Subscribing on a dead or null scope does nothing.
    EventHandler::Subscribe(scope, "OnCharacterRevive", p.Callback());
    EventHandler::Subscribe(static_cast<Engine::SceneObject*>(nullptr), "OnCharacterRevive", p.Callback());
    EXPECT_EQ(EventHandler::ScopeCount(), 0u);
}

TEST_F(CoreEventBus, CarriesUpToSixArgumentsAndNullCallbacks)
{
    Probe p = MakeProbe("p");
    EventHandler::Subscribe("OnSix", Bind<&Probe::OnSix>(&p));
    EventHandler::Subscribe("OnSix", Delegate<int, int, int, int, int, int>());   // null: stored, never called
    // The null delegate is the newer one and is met first; it must be passed over without stopping
    // the walk, so that p still runs.
    EventHandler::Execute("OnSix", 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(journal, (std::vector<std::string>{"p:21"}));
    EXPECT_EQ(EventHandler::ListenerCount("OnSix"), 2u);
}

TEST_F(CoreEventBus, TheRaiseObserverSeesEveryRaiseWithRenderableArguments)
{
    // Win is registered and is rendered by name; the value 9 has no name and comes out as a
    // number.
    Engine::TypeRegistry::Get().Enum<Outcome>("Outcome", {{"None", Outcome::None}, {"Win", Outcome::Win}});
    struct Seen {
        std::vector<std::string> lines;
    } seen;
    // The observer is a plain function with a user pointer, so the lambda captures nothing and
    // reaches its target through the cast. That target is a local, so the observer must be removed
    // before the test ends.
    EventHandler::SetRaiseObserver(
        [](const RaiseRecord& raise, void* user) {
            // Each line is the name, "@" and the scope's name if there is a scope, a space, and
            // the arguments as a JSON array.
            std::string line(raise.name);
            line += raise.scope ? "@" + raise.scope->GetName() : "";
            line += ' ';
            AppendJson(raise.args, line);
            static_cast<Seen*>(user)->lines.push_back(line);
        },
        &seen);
    // The quotes have to be escaped inside the JSON but appear as they are after the "@", which is
    // written directly.
    Engine::SceneObject& bot = world.CreateObject("Bot \"2\"");
    Probe p = MakeProbe("p");
    EventHandler::Subscribe("OnMatchPaused", p.Callback());   // listened to or not: observed

    EventHandler::Execute("OnMatchPaused", true, 3, 0.5f, Outcome::Win, static_cast<Outcome>(9));
    EventHandler::Execute(bot, "OnCharacterHeal", 10, &bot, static_cast<Engine::Object*>(nullptr));
    // Circle is not registered, so its type name is all that can be shown, while the vector
    // becomes an array and the line break an escape.
    EventHandler::Execute("OnVector", Engine::Vec3(1, 2, 3), std::string("a\nb"), Circle{});
    Square square;
    Engine::TypeRegistry::Get().Plain<Square>("Square");
    // The static type is Record, yet the expected text names Square: the object's real type is
    // looked up, which needs the registration above.
    EventHandler::Execute("OnAbilityStart", static_cast<Record*>(&square), static_cast<Record*>(nullptr));
    EventHandler::SetRaiseObserver(nullptr);
    // Must not add a fifth line, as the observer is already removed.
    EventHandler::Execute("OnUnobserved");

    // Instance ids are given out at run time, so this text is assembled here instead of being
    // written out in the expected list.
    const std::string botJson = "{\"object\":\"Bot \\\"2\\\"\",\"type\":\"Engine::SceneObject\",\"id\":" +
                                std::to_string(bot.GetInstanceId()) + "}";
    EXPECT_EQ(seen.lines, (std::vector<std::string>{
                              "OnMatchPaused [true,3,0.5,\"Win\",9]",
                              "OnCharacterHeal@Bot \"2\" [10," + botJson + ",null]",
                              "OnVector [[1,2,3],\"a\\nb\",{\"type\":\"{anonymous}::Circle\"}]",
                              "OnAbilityStart [{\"type\":\"Square\"},null]",
                          }));
}
