/*
 * Exercises ObjectPool, which hands out clones of a template and takes them back for reuse,
 * together with the lifetime component that returns clones on a timer. The tests take clones with
 * Get, give them back with Return, and read the waiting and handed-out counts, the parent links
 * and the captured log to see where each clone is. Time moves when a test steps the world, so the
 * timer checks can be worked out exactly from the moment of each Get. The last test runs the same
 * path from authored files and also reads a few other asset types.
 */
#include "CoreTestSupport.h"

#include "engine/data/AssetStore.h"
#include "engine/math/Math.h"
#include "src/core/EntityModel.h"
#include "src/core/LifetimeObject.h"
#include "src/core/MinMax.h"
#include "src/core/ObjectPool.h"

#include <memory>
#include <vector>

using namespace Corekit;
using namespace CoreTest;
using Engine::Quat;
using Engine::SceneObject;
using Engine::Vec3;

namespace {

// Must match the pool's message to the letter. The object's name is part of it, so objects
// expected to cause it have to be called "Flash".
constexpr const char* NotAPoolObject =
    "Flash is not a Pool Object. To use PoolObject you have to Instantiate object via ObjectPool.Get";

// Compares by distance, as a pose that passes through a parent's transform picks up rounding
// errors.
bool Near(const Vec3& a, const Vec3& b) { return glm::length(a - b) < 1e-4f; }

class CorePool : public CoreFixture {
protected:
    // A new one for every test, so a lifetime component added in one test does not reach the next.
    SceneObject prototype{"Flash"};   // a template root: never live
};

struct Timing : Engine::DataAsset {
    Controller::Utils::FloatMinMax m_Reaction;
    Controller::Utils::IntMinMax m_Burst;
};

} // namespace

TEST_F(CorePool, AReturnedCloneIsHandedOutAgainAtTheNewPose)
{
    // Moved and turned, so that a clone whose pose was wrongly applied relative to the parent
    // would miss the expected world pose.
    SceneObject& parent = world.CreateObject("Muzzle");
    parent.GetTransform().SetPosition(Vec3(10, 0, 0));
    parent.GetTransform().SetRotation(Engine::Math::Euler(0, 90, 0));

    // Fresh and reused clone alike: active, at the world pose, under the parent (or top level).
    struct Case {
        Vec3 position;
        Quat rotation;
        Engine::Transform* parent;
    };
    const Case cases[] = {
        {Vec3(1, 2, 3), Engine::Math::Identity, nullptr},
        {Vec3(4, 5, 6), Engine::Math::Euler(0, 45, 0), &parent.GetTransform()},
        {Vec3(-1, 0, 2), Engine::Math::Euler(30, 0, 0), nullptr},
    };
    SceneObject* first = nullptr;
    for (const Case& c : cases) {
        SceneObject& clone = ObjectPool::Get(prototype, c.position, c.rotation, c.parent);
        if (!first) {
            first = &clone;
        }
        // Each round returned the clone before the next Get, so one object serves all three
        // rounds.
        EXPECT_EQ(&clone, first);
        EXPECT_TRUE(clone.IsActiveInHierarchy());
        EXPECT_TRUE(ObjectPool::IsPoolObject(clone));
        EXPECT_TRUE(Near(clone.GetTransform().GetPosition(), c.position));
        EXPECT_LT(Engine::Math::Angle(clone.GetTransform().GetRotation(), c.rotation), 0.01f);
        EXPECT_EQ(clone.GetTransform().GetParent(), c.parent);

        ObjectPool::Return(clone);
        EXPECT_FALSE(clone.IsActiveSelf());
        EXPECT_FALSE(ObjectPool::IsPoolObject(clone));
        // Waiting clones are parked under the pool's own object, which lets other tests count them
        // as its children.
        EXPECT_EQ(clone.GetTransform().GetParent(), &ObjectPool::Instance()->GetTransform());
        EXPECT_TRUE(Near(clone.GetTransform().GetPosition(), c.position));   // world pose kept
    }
    // The name of the object that the pool makes for itself when none was authored.
    EXPECT_EQ(ObjectPool::Instance()->GetSceneObject().GetName(), "[Corekit] ObjectPool");
}

TEST_F(CorePool, WaitingClonesAreHandedOutLastInFirstOut)
{
    SceneObject& a = ObjectPool::Get(prototype);
    SceneObject& b = ObjectPool::Get(prototype);
    ASSERT_NE(&a, &b);
    ObjectPool::Return(a);
    ObjectPool::Return(b);
    EXPECT_EQ(ObjectPool::Instance()->WaitingCount(prototype), 2u);
    // The waiting clones work as a stack: a went in first and b second, so b comes out first.
    EXPECT_EQ(&ObjectPool::Get(prototype), &b);
    EXPECT_EQ(&ObjectPool::Get(prototype), &a);
    // Both earlier clones are out again and nothing waits, so this one has to be newly made.
    SceneObject& c = ObjectPool::Get(prototype);
    EXPECT_NE(&c, &a);
    EXPECT_NE(&c, &b);

    // Clones are grouped by template.
    SceneObject other("Smoke");
    ObjectPool::Return(c);
    // c is waiting, but for the other template, so it must not be used here.
    SceneObject& smoke = ObjectPool::Get(other);
    EXPECT_NE(&smoke, &c);
    EXPECT_EQ(smoke.GetName(), "Smoke");

    // A waiting clone destroyed meanwhile is skipped, not handed out.
    world.DestroyImmediate(c);
    // c was the one clone waiting, so d is new. Comparing addresses would prove nothing, as freed
    // memory can be reused; the active state and the count are checked instead.
    SceneObject& d = ObjectPool::Get(prototype);
    EXPECT_TRUE(d.IsActiveInHierarchy());
    EXPECT_EQ(ObjectPool::Instance()->WaitingCount(prototype), 0u);
}

TEST_F(CorePool, AtCapacityTheCloneOutLongestIsHandedOutAgain)
{
    auto& lifetime = prototype.AddComponent<Core::Objects::LifetimeObject>();
    lifetime.lifetime = 2.0f;
    ObjectPool::SetCapacity(prototype, 3);
    SceneObject* out[4] = {};
    for (int i = 0; i < 3; ++i) {
        // All three go out at 0 s and would be due at 2 s.
        out[i] = &ObjectPool::Get(prototype);
    }
    StepUntil(1.0);
    ObjectPool::Return(*out[1]);   // returned early: the middle one
    // The order from longest out is now out[0], out[2], out[1], and out[1] is due at 3 s instead
    // of 2 s.
    out[1] = &ObjectPool::Get(prototype);   // handed out again, now the newest
    StepUntil(1.5);

    // Full: each Get takes back the one out longest: out[0], then out[2].
    SceneObject& recycled = ObjectPool::Get(prototype, Vec3(1, 2, 3), Engine::Math::Identity);
    EXPECT_EQ(&recycled, out[0]);
    EXPECT_TRUE(recycled.IsActiveInHierarchy());
    EXPECT_TRUE(Near(recycled.GetTransform().GetPosition(), Vec3(1, 2, 3)));
    // Recycling put out[0] at the end of the order, so out[2] is next. Both restart at 1.5 s and
    // are due at 3.5 s.
    EXPECT_EQ(&ObjectPool::Get(prototype), out[2]);
    EXPECT_EQ(ObjectPool::Instance()->HandedOutCount(), 3u);
    EXPECT_EQ(ObjectPool::Instance()->GetTransform().GetChildCount(), 0);   // nothing new cloned

    // A recycled clone's lifetime starts again: at 2.5 s out[1] (out since 1 s) and out[0] (first
    // out at 0 s, again at 1.5 s) are still out; at 3 s out[1] is back, out[0] is not.
    StepUntil(2.5);
    EXPECT_TRUE(ObjectPool::IsPoolObject(*out[1]));
    EXPECT_TRUE(ObjectPool::IsPoolObject(*out[0]));
    StepUntil(3.0);
    EXPECT_FALSE(ObjectPool::IsPoolObject(*out[1]));
    EXPECT_TRUE(ObjectPool::IsPoolObject(*out[0]));

    // A clone destroyed while out frees its place; unbounded again, Get clones anew.
    world.DestroyImmediate(*out[2]);
    // out[1] came back at 3 s and is waiting, so it is reused before anything is cloned.
    EXPECT_EQ(&ObjectPool::Get(prototype), out[1]);
    // A capacity of 0 means no limit. With nothing waiting, the next Get makes a new clone and
    // leaves out[0] with its holder.
    ObjectPool::SetCapacity(prototype, 0);
    out[3] = &ObjectPool::Get(prototype);
    EXPECT_NE(out[3], out[0]);
    EXPECT_NE(out[3], out[1]);
    EXPECT_TRUE(ObjectPool::IsPoolObject(*out[0]));
}

TEST_F(CorePool, ReturningWhatThePoolDidNotHandOut)
{
    Engine::Log::ScopedCapture capture;
    // Shares the template's name on purpose of the check: a name must not be enough to pass for a
    // clone, and the expected message contains it.
    SceneObject& stranger = world.CreateObject("Flash");

    // No pool yet: nothing happens at all.
    ObjectPool::Return(stranger);
    EXPECT_TRUE(stranger.IsActiveSelf());
    EXPECT_TRUE(capture.Entries().empty());
    EXPECT_FALSE(ObjectPool::IsInitialized());

    SceneObject& clone = ObjectPool::Get(prototype);
    ObjectPool::Return(clone);
    ObjectPool::Return(clone);      // twice
    ObjectPool::Return(stranger);   // never handed out
    // One message for the second return of the clone and one for the stranger.
    EXPECT_EQ(capture.Count(NotAPoolObject), 2u);
    EXPECT_TRUE(stranger.IsActiveSelf());
    // Queued once despite two returns; a clone waiting twice could be handed to two callers at the
    // same time.
    EXPECT_EQ(ObjectPool::Instance()->WaitingCount(prototype), 1u);
}

TEST_F(CorePool, PreloadSkipsEmptyEntriesAndHandsOutTheLastReturnedFirst)
{
    auto root = std::make_unique<SceneObject>("Flash");
    // Takes over the root, so the template must outlive the list entries that point to it.
    const Engine::Template flash("Effects/Flash", std::move(root));
    std::vector<PreloadedTemplate> list(3);
    list[0].m_Template = &flash;
    list[0].m_Count = 2;
    list[1].m_Template = &flash;
    list[1].m_Count = -4;   // prepares nothing
    list[2].m_Count = 5;    // no template
    ObjectPool::PreloadTemplates(list);
    ObjectPool::PreloadTemplates({});
    ObjectPool* pool = ObjectPool::Instance();
    // The entries add up to 2 + 0 + 0: the negative count and the missing template contribute
    // nothing.
    EXPECT_EQ(pool->WaitingCount(flash.GetRoot()), 2u);
    EXPECT_EQ(pool->HandedOutCount(), 0u);
    EXPECT_EQ(pool->GetTransform().GetChildCount(), 2);
    // Returned clones are attached in order, so the last of the two children is the one returned
    // last.
    SceneObject* lastReturned = &pool->GetTransform().GetChild(1)->GetSceneObject();
    // Given a template reference, Get yields a pointer, so that an empty reference can be answered
    // with null.
    EXPECT_EQ(ObjectPool::Get(Engine::TemplateRef(&flash)), lastReturned);
    EXPECT_EQ(ObjectPool::Get(Engine::TemplateRef()), nullptr);
}

TEST_F(CorePool, AfterItsSceneUnloadsAFreshPoolTracksNothing)
{
    Engine::Log::ScopedCapture capture;
    world.CreateScene("Base");
    Engine::Scene& map = world.CreateScene("Map");
    world.SetActiveScene(map);
    SceneObject& keeper = world.CreateObject("Keeper");
    // Survives the unload together with its children, which keeps the handed-out clone alive while
    // its pool is destroyed.
    world.KeepAcrossSceneLoads(keeper);

    SceneObject& waiting = ObjectPool::Get(prototype);
    SceneObject& handedOut = ObjectPool::Get(prototype, Vec3(0), Engine::Math::Identity, &keeper.GetTransform());
    ObjectPool::Return(waiting);
    // Handles turn false once their object is destroyed, so they can be tested after the unload,
    // when the plain references to the pool and the waiting clone may not be used.
    const Engine::Ref<ObjectPool> oldPool(ObjectPool::Instance());
    const Engine::Ref<SceneObject> waitingRef(&waiting);
    EXPECT_EQ(oldPool->GetSceneObject().GetScene(), &map);   // made in the active scene

    world.UnloadScene(map);
    EXPECT_FALSE(oldPool);
    EXPECT_FALSE(waitingRef);            // destroyed with the pool's scene
    // Asked before the calls below, which bring a new pool into being.
    EXPECT_FALSE(ObjectPool::IsInitialized());
    EXPECT_FALSE(ObjectPool::IsPoolObject(handedOut));   // a fresh pool, with empty maps
    ObjectPool::Return(handedOut);
    // A message proves that a pool exists again, since Return stays silent without one. The new
    // pool does not know the clone and leaves it active.
    EXPECT_EQ(capture.Count(NotAPoolObject), 1u);
    EXPECT_TRUE(handedOut.IsActiveSelf());
    EXPECT_EQ(ObjectPool::Instance()->GetSceneObject().GetScene(), world.GetActiveScene());
}

TEST_F(CorePool, APersistentPoolOutlivesSceneUnloadsWithItsClones)
{
    world.CreateScene("Base");
    Engine::Scene& map = world.CreateScene("Map");
    world.SetActiveScene(map);
    SceneObject& clone = ObjectPool::Get(prototype);
    ObjectPool::Return(clone);
    // Called while the clone is parked under the pool, so both have to be kept when the scene
    // goes.
    ObjectPool::MarkAsPersistent();
    ObjectPool* pool = ObjectPool::Instance();

    world.UnloadScene(map);
    EXPECT_EQ(ObjectPool::Instance(), pool);
    EXPECT_TRUE(ObjectPool::IsInitialized());
    // The clone still waits in the same pool; a new pool would have had to make another.
    EXPECT_EQ(&ObjectPool::Get(prototype), &clone);

    // Switched off and on again without an unload in between: enabled, it ignores unloads.
    pool->GetSceneObject().SetActive(false);
    pool->GetSceneObject().SetActive(true);
    world.UnloadScene(world.CreateScene("NextMap"));
    EXPECT_EQ(ObjectPool::Instance(), pool);
    EXPECT_TRUE(ObjectPool::IsPoolObject(clone));
}

TEST_F(CorePool, ALifetimeObjectGoesBackToThePoolOnceAndOnlyOnce)
{
    Engine::Log::ScopedCapture capture;
    auto& life = prototype.AddComponent<Core::Objects::LifetimeObject>();
    life.lifetime = 5.0f;
    // Moves the clock off zero, so the clone below goes out at 0.25 s and would be due at 5.25 s.
    world.Step(0.25f);

    SceneObject& clone = ObjectPool::Get(prototype);
    StepUntil(2.25);
    ObjectPool::Return(clone);   // early, by hand: its timer is cancelled
    EXPECT_FALSE(clone.GetComponent<Core::Objects::LifetimeObject>()->ScheduledEvent());
    // Well past 5.25 s. A timer still running would have returned the clone again and logged a
    // message.
    StepUntil(8.0);
    EXPECT_TRUE(capture.Entries().empty());   // not returned a second time
    EXPECT_EQ(ObjectPool::Instance()->WaitingCount(prototype), 1u);

    // Taken out again: a fresh lifetime, then back to the pool by itself.
    SceneObject& again = ObjectPool::Get(prototype);
    EXPECT_EQ(&again, &clone);
    StepUntil(12.75);
    EXPECT_TRUE(again.IsActiveSelf());
    StepUntil(13.25);
    EXPECT_FALSE(again.IsActiveSelf());
    EXPECT_EQ(ObjectPool::Instance()->WaitingCount(prototype), 1u);

    // A clone that is not pooled is destroyed instead; lifetime 0 never ends.
    const Engine::Ref<SceneObject> plain(&world.Instantiate(prototype));
    // Affects copies made from now on; the plain clone above keeps its own 5 s.
    life.lifetime = 0.0f;
    const Engine::Ref<SceneObject> forever(&world.Instantiate(prototype));
    StepUntil(19.0);
    EXPECT_FALSE(plain);
    EXPECT_TRUE(forever);
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(CorePool, AuthoredPoolsPreloadBeforeTheFirstFrame)
{
    // Has to come before the store loads Bots/Timing, whose type name and fields are resolved
    // through this registration.
    Engine::TypeRegistry::Get()
        .Asset<Timing>("CoreTestTiming")
        .Field("m_Reaction", &Timing::m_Reaction)
        .Field("m_Burst", &Timing::m_Burst);
    TempDir dir;
    // The lifetime of 2.5 is followed through the template into the clones, where it is checked
    // below.
    dir.Write("Effects/Flash.json",
              R"({"type": "Template", "root": {"name": "Flash", "components": [{"type": "LifetimeObject", "lifetime": 2.5}]}})");
    dir.Write("Scenes/Map.json", R"({"type": "Scene", "objects": [{"name": "Pool", "components": [
                 {"type": "ObjectPool", "m_PreloadedTemplates": [{"m_Template": {"template": "Effects/Flash"}, "m_Count": 3}]}]}]})");
    dir.Write("Items/Rifle.json", R"({"type": "EntityModel", "m_Title": "Assault rifle", "m_Sprite": {"asset": "Icons/Rifle"}})");
    dir.Write("Items/Knife.json", R"({"type": "EntityModel", "m_Title": "Knife"})");
    dir.Write("Icons/Rifle.json", R"({"type": "Sprite", "m_Texture": "Textures/Weapons.png", "m_Rect": [0, 0, 128, 64]})");
    dir.Write("Textures/Weapons.png", "");   // a sprite's picture must exist; it is decoded only when drawn
    dir.Write("Bots/Timing.json",
              R"({"type": "CoreTestTiming", "m_Reaction": {"min": 0.2, "max": 0.5}, "m_Burst": {"min": 2, "max": 4}})");

    Engine::AssetStore store(dir.Path());
    std::vector<std::unique_ptr<SceneObject>> roots;
    ASSERT_TRUE(store.ReadScene("Scenes/Map", roots));
    Engine::Scene& map = world.CreateScene("Map");
    for (auto& root : roots) {
        // Ownership passes from the vector to the world, which leaves null pointers behind in it.
        world.AdoptRoot(std::move(root), map);
    }
    const SceneObject& flash = store.LoadTemplate("Effects/Flash")->GetRoot();
    ObjectPool* pool = ObjectPool::Instance();
    ASSERT_EQ(pool->GetSceneObject().GetName(), "Pool");   // the authored one registered itself
    // The pool exists before this step, but the preload is checked after it, once the authored
    // objects have had a frame.
    world.Step(Frame);
    EXPECT_EQ(pool->WaitingCount(flash), 3u);

    std::vector<SceneObject*> handed;
    for (int i = 0; i < 3; ++i) {
        handed.push_back(&ObjectPool::Get(flash));
        // Authored clones also leave the pool's object when handed out without a parent.
        EXPECT_EQ(handed.back()->GetTransform().GetParent(), nullptr);
    }
    EXPECT_EQ(pool->GetTransform().GetChildCount(), 0);   // all three were waiting: none cloned
    EXPECT_FLOAT_EQ(handed[0]->GetComponent<Core::Objects::LifetimeObject>()->lifetime, 2.5f);

    const auto* rifle = store.Load<Core::EntityModel>("Items/Rifle");
    ASSERT_NE(rifle, nullptr);
    // The id is the last part of the asset path, not the title.
    EXPECT_EQ(rifle->Id(), "Rifle");
    EXPECT_EQ(rifle->Title(), "Assault rifle");
    EXPECT_TRUE(rifle->Equals(*rifle));
    // The pointers are equal, so the reference in the model and a direct load lead to the same
    // sprite object.
    EXPECT_EQ(rifle->Sprite(), store.Load<Engine::Sprite>("Icons/Rifle"));
    const auto* knife = store.Load<Core::EntityModel>("Items/Knife");
    ASSERT_NE(knife, nullptr);
    EXPECT_FALSE(knife->Equals(*rifle));
    EXPECT_EQ(knife->Sprite(), nullptr);   // no icon authored
    // A model built in code instead of loaded, to show that an icon can be set afterwards.
    Core::EntityModel dressed;
    dressed.SetIcon(rifle->Sprite());
    EXPECT_EQ(dressed.Sprite(), rifle->Sprite());
    const auto* timing = store.Load<Timing>("Bots/Timing");
    ASSERT_NE(timing, nullptr);
    // One bound is read from each range, covering both the float and the integer form.
    EXPECT_FLOAT_EQ(timing->m_Reaction.Max(), 0.5f);
    EXPECT_EQ(timing->m_Burst.Min(), 2);
}
