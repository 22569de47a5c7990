/*
 * Pins down how Listeners calls, adds and removes its entries, above all when a listener changes
 * the list while it is being invoked. Most tests use a Bench, whose probes and lambdas write a
 * name and the invoked value to one shared log; comparing that log shows who was called and in
 * what order. Delegates can be removed by equality or by id, capturing lambdas by id alone. The
 * remaining tests cover refused additions, destroyed components, exceptions and moved lists.
 */
#include "engine/core/Listeners.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Engine;

namespace {

using Log = std::vector<std::string>;

// A listener object: its bound method is a delegate that equals any other binding of it.
struct Probe {
    std::string name;
    Log* log = nullptr;
    void Heard(const int& value) { log->push_back(name + std::to_string(value)); }
};

// The probes point at `log`, and the delegates and lambdas point into the Bench, so it must stay
// where it was built: a copy would still write to the first one's log.
struct Bench {
    Log log;
    Listeners<int> list;
    Probe a{"a", &log};
    Probe b{"b", &log};
    // Builds a new delegate on each call. It equals the earlier ones, which is why tests can write
    // Remove(t.A()) without keeping the one they added.
    Delegate<int> A() { return Bind<&Probe::Heard>(&a); }
    Delegate<int> B() { return Bind<&Probe::Heard>(&b); }
    // A capturing lambda that logs under `name`.
    ListenerId Lambda(const std::string& name)
    {
        return list.Add([this, name](int v) { log.push_back(name + std::to_string(v)); });
    }
};

struct InvokeCase {
    const char* what;
    std::function<void(Bench&)> setUp;
    Log calls;   // over Invoke(1) then Invoke(2)
    std::size_t countAfter;
};

} // namespace

TEST(Listeners, InvocationOrderAdditionAndRemoval)
{
    const std::vector<InvokeCase> cases = {
        {"called in the order added, delegates and lambdas mixed",
         [](Bench& t) {
             t.list.Add(t.A());
             t.Lambda("L");
             t.list.Add(t.B());
         },
         {"a1", "L1", "b1", "a2", "L2", "b2"}, 3},
        {"the same delegate added twice is called twice",
         [](Bench& t) {
             t.list.Add(t.A());
             t.list.Add(t.A());
         },
         {"a1", "a1", "a2", "a2"}, 2},
        {"removing a delegate takes the oldest equal one",
         [](Bench& t) {
             t.list.Add(t.A());
             t.list.Add(t.B());
             t.list.Add(t.A());
             // The list is a, b, a. Taking the oldest match leaves b, a; taking the newest would
             // leave a, b and change the log.
             EXPECT_TRUE(t.list.Remove(t.A()));
         },
         {"b1", "a1", "b2", "a2"}, 2},
        {"a delegate can also be removed by the id Add gave",
         [](Bench& t) {
             const ListenerId id = t.list.Add(t.A());
             t.list.Add(t.B());
             EXPECT_TRUE(t.list.Remove(id));
             EXPECT_FALSE(t.list.Remove(id)) << "already removed";
         },
         {"b1", "b2"}, 1},
        {"a lambda goes by its id and leaves the others",
         [](Bench& t) {
             const ListenerId first = t.Lambda("L");
             t.Lambda("M");
             EXPECT_TRUE(t.list.Remove(first));
         },
         {"M1", "M2"}, 1},
        {"one removed during an invocation is not called after its removal",
         [](Bench& t) {
             t.list.Add([&t](int v) {
                 t.log.push_back("r" + std::to_string(v));
                 // Runs before b's turn in the first invocation, so b is not heard at all. In the
                 // second, the removal finds nothing and must do no harm.
                 t.list.Remove(t.B());
             });
             t.list.Add(t.B());
         },
         {"r1", "r2"}, 1},
        {"one removed by id during an invocation is not called either",
         [](Bench& t) {
             // The remover has to be added first to run first, but the id it needs exists only
             // after the second Add. The shared pointer lets it be filled in afterwards.
             auto second = std::make_shared<ListenerId>(0);
             t.list.Add([&t, second](int) { t.list.Remove(*second); });
             *second = t.Lambda("L");
         },
         {}, 1},
        {"one added during an invocation waits for the next",
         [](Bench& t) {
             // The flag lives inside the stored lambda, so b is added once only if both
             // invocations run the same stored object. Without it a second b would be added and
             // the final count would be 3.
             t.list.Add([&t, added = false](int v) mutable {
                 t.log.push_back("x" + std::to_string(v));
                 if (!added) {
                     added = true;
                     t.list.Add(t.B());
                 }
             });
         },
         {"x1", "x2", "b2"}, 2},
        {"a lambda that removes itself finishes its call with its captures intact",
         [](Bench& t) {
             auto self = std::make_shared<ListenerId>(0);
             *self = t.list.Add([&t, self, tag = std::string("self, removed while running")](int v) {
                 // The captures are used after the removal, so the list has to keep the lambda
                 // alive until its call returns.
                 t.list.Remove(*self);
                 t.log.push_back(tag + std::to_string(v));
             });
         },
         {"self, removed while running1"}, 0},
        {"clearing during an invocation stops the rest",
         [](Bench& t) {
             t.list.Add(t.A());
             t.list.Add([&t](int) { t.list.Clear(); });
             t.list.Add(t.B());
         },
         {"a1"}, 0},
        {"a removal inside a nested invocation holds for the outer one",
         [](Bench& t) {
             t.list.Add([&t](int v) {
                 if (v == 1) {
                     // Invoke(1) enters Invoke(9) before anything is logged. The inner run logs n9
                     // and removes b, then the outer one goes on with n1 and must skip b. The test
                     // for 1 keeps the nesting to one level.
                     t.list.Invoke(9);
                 }
             });
             t.list.Add([&t](int v) {
                 t.log.push_back("n" + std::to_string(v));
                 if (v == 9) {
                     t.list.Remove(t.B());
                 }
             });
             t.list.Add(t.B());
         },
         {"n9", "n1", "n2"}, 2},
    };
    for (const InvokeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bench t;
        c.setUp(t);
        t.list.Invoke(1);
        t.list.Invoke(2);
        EXPECT_EQ(t.log, c.calls);
        EXPECT_EQ(t.list.Count(), c.countAfter);
    }
}

TEST(Listeners, NothingToAddOrRemoveIsRefused)
{
    Bench t;
    // An id of 0 means that nothing was added, and Remove refuses it in turn.
    EXPECT_EQ(t.list.Add(nullptr), 0u);
    EXPECT_EQ(t.list.Add(std::function<void(int)>{}), 0u);
    EXPECT_EQ(t.list.Add(Bind<&Probe::Heard>(nullptr)), 0u) << "a method bound to no object";
    EXPECT_EQ(t.list.Count(), 0u);

    const ListenerId a = t.list.Add(t.A());
    const ListenerId l = t.Lambda("L");
    EXPECT_NE(a, 0u);
    EXPECT_NE(l, a) << "delegates and lambdas share one id sequence";
    EXPECT_FALSE(t.list.Remove(ListenerId{0}));
    EXPECT_FALSE(t.list.Remove(l + 100));
    EXPECT_FALSE(t.list.Remove(t.B()));
    EXPECT_TRUE(t.list.Contains(t.A()));
    EXPECT_FALSE(t.list.Contains(t.B()));
    EXPECT_EQ(t.list.Count(), 2u);

    // A capture-less lambda is a delegate: it goes by equality as well as by id.
    const auto quiet = [](int) {};
    const ListenerId q = t.list.Add(quiet);
    EXPECT_TRUE(t.list.Contains(quiet));
    EXPECT_TRUE(t.list.Remove(quiet));
    // Removal by equality has already used up the entry, so its id no longer matches.
    EXPECT_FALSE(t.list.Remove(q));
}

TEST(Listeners, ListenersOfADestroyedComponentAreSkipped)
{
    struct Counter : Component {
        // Points to a counter outside the component, so the count can still be read after the
        // component is destroyed.
        int* heard = nullptr;
        void Heard(const int&) { ++*heard; }
    };
    int heard = 0;
    World world;
    Counter& counter = world.CreateObject("Listener").AddComponent<Counter>();
    counter.heard = &heard;
    Listeners<int> list;
    list.Add(Bind<&Counter::Heard>(&counter));
    list.Invoke(1);
    world.DestroyImmediate(counter);
    // Nobody removed the delegate, so the list itself has to notice that its object is gone.
    list.Invoke(2);
    EXPECT_EQ(heard, 1);
}

TEST(Listeners, AThrowingListenerLeavesTheListUsable)
{
    Bench t;
    t.list.Add([&t](int v) {
        // The removal happens before the throw, so Invoke(1) ends with a change made in
        // mid-invocation. The list must settle it while unwinding: two entries remain, later calls
        // reach b, and the lambda added afterwards is heard at 3.
        t.list.Remove(t.A());
        if (v == 1) {
            throw std::runtime_error("listener failed");
        }
    });
    t.list.Add(t.A());
    t.list.Add(t.B());
    EXPECT_THROW(t.list.Invoke(1), std::runtime_error);
    EXPECT_EQ(t.list.Count(), 2u);
    t.list.Invoke(2);
    t.Lambda("L");
    t.list.Invoke(3);
    EXPECT_EQ(t.log, (Log{"b2", "b3", "L3"}));
}

TEST(Listeners, AMovedListKeepsCallingItsLambdas)
{
    Bench t;
    const ListenerId id = t.Lambda("L");
    t.list.Add(t.A());
    // The lambda captured the Bench and not its list, so it goes on writing to `t.log`, and its id
    // stays valid in the new list.
    Listeners<int> moved = std::move(t.list);
    moved.Invoke(1);
    EXPECT_TRUE(moved.Remove(id));
    moved.Invoke(2);
    EXPECT_EQ(t.log, (Log{"L1", "a1", "a2"}));
}
