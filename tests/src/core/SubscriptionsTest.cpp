/*
 * Checks that a holder of event subscriptions gives back exactly what it took, however its owner
 * is disabled or destroyed. A component subscribes to a global and a scoped event when enabled and
 * clears its holder when disabled. Each case of a table applies one action to it, raises both
 * events twice and counts the calls and the listeners left. A plain listener, subscribed for the
 * whole test, shows that removing the component during a raise does not make others miss it.
 */
#include "CoreTestSupport.h"

#include "src/core/Subscriptions.h"

#include <string>

using namespace Corekit;
using namespace CoreTest;

namespace {

constexpr Event<int> OnTick{"OnTick"};              // global
constexpr Event<> OnPoked{"OnPoked"};               // scoped to the target

// Listens to a global and a scoped event while enabled, as the game's components do.
class Watcher : public Engine::Component {
public:
    // The test fills these fields before it activates the object, because OnEnable already uses
    // target.
    Engine::World* world = nullptr;
    Engine::Ref<Engine::SceneObject> target;   // reads null once the target is destroyed
    // The counters belong to the test, so they can still be read after the component is destroyed.
    int* ticks = nullptr;
    int* pokes = nullptr;
    bool destroyOnTick = false;

    void OnEnable() override { Listen(); }
    void OnDisable() override { m_subscriptions.Clear(); }

    // Public so that a case can call it a second time; adding the same two listeners again must
    // not double the calls.
    void Listen()
    {
        m_subscriptions.Add(OnTick, Bind<&Watcher::OnTickRaised>(this));
        m_subscriptions.Add(target, OnPoked, Bind<&Watcher::OnPokedRaised>(this));
    }
    void OnTickRaised(int)
    {
        // Counted first, because nothing of the component may be touched after DestroyImmediate.
        ++*ticks;
        if (destroyOnTick) {
            world->DestroyImmediate(GetSceneObject());
        }
    }
    void OnPokedRaised() { ++*pokes; }

private:
    Subscriptions m_subscriptions;
};

struct Bystander {
    int ticks = 0;
    void OnTickRaised(int) { ++ticks; }
};

class CoreSubscriptions : public CoreFixture {
protected:
    // Older than any watcher, so it runs after them.
    CoreSubscriptions() { EventHandler::Subscribe(OnTick, Bind<&Bystander::OnTickRaised>(&bystander)); }
    // The delegate is built anew: it matches the subscribed one because it binds the same method
    // to the same object. Without this the event would keep a pointer to a dead fixture.
    ~CoreSubscriptions() override { EventHandler::Unsubscribe(OnTick, Bind<&Bystander::OnTickRaised>(&bystander)); }

    Bystander bystander;
};

} // namespace

TEST_F(CoreSubscriptions, HoldsItsListenersExactlyWhileEnabled)
{
    struct Case {
        std::string name;
        // The scope pointer is passed by reference so that a case which destroys the target can
        // also null it; the raises and the clean-up below rely on that.
        void (*act)(Engine::World& world, Engine::Ref<Watcher>& w, Engine::SceneObject*& target);
        int ticks;       // of the watcher, over two raises of each event
        int pokes;
        std::size_t globalLeft;   // listeners of OnTick afterwards, the bystander's included
    };
    // A live watcher gets both raises of each event and leaves two listeners of OnTick. When it is
    // destroyed in the first raise it has counted one tick; OnPoked is raised after that, so it
    // gets no poke and only the bystander remains.
    const Case cases[] = {
        {"enabled", [](Engine::World&, Engine::Ref<Watcher>&, Engine::SceneObject*&) {}, 2, 2, 2},
        {"disabled", [](Engine::World&, Engine::Ref<Watcher>& w, Engine::SceneObject*&) { w->SetEnabled(false); }, 0, 0, 1},
        {"re-enabled",
         [](Engine::World&, Engine::Ref<Watcher>& w, Engine::SceneObject*&) {
             w->SetEnabled(false);
             w->SetEnabled(true);
         },
         2, 2, 2},
        {"added twice", [](Engine::World&, Engine::Ref<Watcher>& w, Engine::SceneObject*&) { w->Listen(); }, 2, 2, 2},
        {"destroyed during a raise of its event",
         [](Engine::World&, Engine::Ref<Watcher>& w, Engine::SceneObject*&) { w->destroyOnTick = true; }, 1, 0, 1},
        {"destroyed",
         [](Engine::World& world, Engine::Ref<Watcher>& w, Engine::SceneObject*&) {
             world.DestroyImmediate(w->GetSceneObject());
         },
         0, 0, 1},
        {"scope destroyed first, then disabled",
         [](Engine::World& world, Engine::Ref<Watcher>& w, Engine::SceneObject*& target) {
             world.DestroyImmediate(*target);
             target = nullptr;
             w->SetEnabled(false);
         },
         0, 0, 1},
        {"enabled on a destroyed scope",
         [](Engine::World& world, Engine::Ref<Watcher>& w, Engine::SceneObject*& target) {
             // On re-enabling, target reads null: the global subscription is taken, the scoped one
             // is not, hence 2, 0, 2.
             w->SetEnabled(false);
             world.DestroyImmediate(*target);
             target = nullptr;
             w->SetEnabled(true);
         },
         2, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Log::ScopedCapture capture;
        Engine::SceneObject& holder = world.CreateObject("Holder " + c.name);
        // Inactive until its fields are set, since enabling it subscribes with whatever target
        // holds then.
        holder.SetActive(false);
        Engine::Ref<Watcher> w(&holder.AddComponent<Watcher>());
        Engine::SceneObject* scope = &world.CreateObject("Target " + c.name);
        // Taken while the target is alive, so its listeners can still be counted after the pointer
        // has been nulled.
        const Engine::Handle scopeHandle = scope->GetHandle();
        int ticks = 0;
        int pokes = 0;
        w->world = &world;
        w->target = scope;
        w->ticks = &ticks;
        w->pokes = &pokes;
        holder.SetActive(true);
        // The bystander counts on through all cases, so only the difference belongs to this one.
        const int bystanderBefore = bystander.ticks;

        c.act(world, w, scope);
        for (int raise = 0; raise < 2; ++raise) {
            EventHandler::Execute(OnTick, raise);
            EventHandler::Execute(scope, OnPoked);
        }

        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(pokes, c.pokes);
        EXPECT_EQ(bystander.ticks - bystanderBefore, 2);   // never skipped
        EXPECT_EQ(EventHandler::ListenerCount(OnTick), c.globalLeft);
        EXPECT_EQ(EventHandler::ListenerCount(EventScope(scopeHandle), OnPoked), c.pokes > 0 ? 1u : 0u);
        EXPECT_EQ(capture.Count("without unsubscribing"), 0u);   // nothing was left behind to drop
        // Null if the case has already destroyed the watcher. Cleaning up here leaves just the
        // bystander for the next case.
        if (w) {
            world.DestroyImmediate(w->GetSceneObject());
        }
        if (scope) {
            world.DestroyImmediate(*scope);
        }
    }
    EXPECT_EQ(EventHandler::ListenerCount(OnTick), 1u);   // the bystander
}

TEST_F(CoreSubscriptions, AHolderLeavingScopeRemovesWhatItHeld)
{
    // Declared outside the block so that it outlives the holder and can show that the second raise
    // no longer reaches it. The count of 1 also proves that the doubled Add gave a single call.
    Bystander listener;
    {
        Subscriptions held;
        held.Add(OnTick, Bind<&Bystander::OnTickRaised>(&listener));
        held.Add(OnTick.name, Bind<&Bystander::OnTickRaised>(&listener));   // by name: the same subscription
        held.Add(static_cast<Engine::SceneObject*>(nullptr), OnPoked, Delegate<>([] {}));   // no scope: nothing held
        EXPECT_EQ(held.Count(), 1u);
        EventHandler::Execute(OnTick, 1);
    }
    EventHandler::Execute(OnTick, 1);
    EXPECT_EQ(listener.ticks, 1);
}
