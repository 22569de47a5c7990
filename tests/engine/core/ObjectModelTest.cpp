#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Records every hook it sees into a shared journal, tagged with its label.
struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
};

class Recorder : public Component {
public:
    Recorder(Journal* j, std::string l) : journal(j), label(std::move(l)) {}
    Journal* journal = nullptr;
    std::string label;
    bool noteSteps = false;
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override { Note("update"); }
    void OnPhysicsStep() override
    {
        if (noteSteps) Note("step");
    }
    void OnLateUpdate() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }

private:
    void Note(const char* what)
    {
        if (journal) journal->Add(label + ":" + what);
    }
};

class UpdateOnly : public Component {
public:
    int updates = 0;
    void OnUpdate() override { ++updates; }
};

class Passive : public Component {};

Recorder& AddRecorder(SceneObject& o, Journal& j, const std::string& label)
{
    return o.AddComponent<Recorder>(&j, label);
}

constexpr float Frame = 1.0f / 60.0f;

} // namespace

TEST(ObjectModel, HookOrderOfANewObject)
{
    Journal j;   // outlives the world: teardown runs hooks too
    World world;
    SceneObject& o = world.CreateObject("A");
    AddRecorder(o, j, "a").noteSteps = true;
    // Added to a live object: created and enabled at once; started before its first update.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:create", "a:enable"}));
    world.Step(0.03f);   // one physics step at 0.02
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:create", "a:enable", "a:start", "a:step", "a:update", "a:late"}));
}

TEST(ObjectModel, OnlyOverridingComponentsAreListedForAHook)
{
    World world;
    SceneObject& o = world.CreateObject("A");
    o.AddComponent<UpdateOnly>();
    o.AddComponent<Passive>();
    EXPECT_EQ(HookMaskOf<Passive>(), 0u);
    EXPECT_EQ(HookMaskOf<UpdateOnly>(), HookBit(Hook::Update));
    world.Step(Frame);
    EXPECT_EQ(world.ComponentCountForHook(Hook::Update), 1u);
    EXPECT_EQ(world.ComponentCountForHook(Hook::LateUpdate), 0u);
    EXPECT_EQ(world.ComponentCountForHook(Hook::PhysicsStep), 0u);
}

TEST(ObjectModel, DeactivationFollowsTheHierarchy)
{
    Journal j;   // outlives the world: teardown runs hooks too
    World world;
    SceneObject& parent = world.CreateObject("P");
    SceneObject& child = world.CreateObject("C", &parent.GetTransform());
    AddRecorder(parent, j, "p");
    AddRecorder(child, j, "c");
    world.Step(Frame);
    j.lines.clear();

    parent.SetActive(false);
    EXPECT_FALSE(child.IsActiveInHierarchy());
    EXPECT_TRUE(child.IsActiveSelf());
    EXPECT_EQ(j.lines, (std::vector<std::string>{"p:disable", "c:disable"}));
    j.lines.clear();
    world.Step(Frame);
    EXPECT_TRUE(j.lines.empty());

    // A child switched off on its own stays off when the parent comes back.
    child.SetActive(false);
    parent.SetActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"p:enable"}));
    EXPECT_FALSE(child.IsActiveInHierarchy());
}

TEST(ObjectModel, ObjectsCreatedInactiveAreNotCreatedUntilActivated)
{
    Journal j;   // outlives the world: teardown runs hooks too
    World world;
    SceneObject& parent = world.CreateObject("P");
    parent.SetActive(false);
    SceneObject& child = world.CreateObject("C", &parent.GetTransform());
    Recorder& r = AddRecorder(child, j, "c");
    EXPECT_TRUE(j.lines.empty());
    EXPECT_FALSE(r.IsActiveAndEnabled());
    parent.SetActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"c:create", "c:enable"}));
}

TEST(ObjectModel, DisabledComponentIsCreatedButNotEnabledOrStarted)
{
    Journal j;   // outlives the world: teardown runs hooks too
    World world;
    SceneObject& o = world.CreateObject("A");
    o.SetActive(false);
    Recorder& r = AddRecorder(o, j, "a");
    r.SetEnabled(false);
    o.SetActive(true);
    world.Step(Frame);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:create"}));
    r.SetEnabled(true);
    world.Step(Frame);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:create", "a:enable", "a:start", "a:update", "a:late"}));
}

TEST(ObjectModel, DestroyWaitsForTheEndOfTheFrameAndRefsReadNull)
{
    Journal j;   // outlives the world: teardown runs hooks too
    World world;
    SceneObject& o = world.CreateObject("A");
    SceneObject& child = world.CreateObject("B", &o.GetTransform());
    Recorder& r = AddRecorder(child, j, "b");
    Ref<SceneObject> ref(&o);
    Ref<Recorder> childRef(&r);
    world.Step(Frame);
    j.lines.clear();

    world.Destroy(o);
    EXPECT_TRUE(ref);   // still there until the frame ends
    world.Step(Frame);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"b:update", "b:late", "b:disable", "b:destroy"}));
}

TEST(ObjectModel, DestroyImmediateAndHandleReuse)
{
    World world;
    SceneObject& a = world.CreateObject("A");
    Ref<SceneObject> refA(&a);
    const std::int32_t idA = a.GetInstanceId();
    world.DestroyImmediate(a);
    EXPECT_FALSE(refA);
    // A new object may reuse the slot; the old handle must not see it.
    SceneObject& b = world.CreateObject("B");
    EXPECT_FALSE(refA);
    EXPECT_NE(b.GetInstanceId(), idA);
}

TEST(ObjectModel, ComponentLookupOnSelfChildrenAndParents)
{
    World world;
    SceneObject& root = world.CreateObject("Root");
    SceneObject& mid = world.CreateObject("Mid", &root.GetTransform());
    SceneObject& leaf = world.CreateObject("Leaf", &mid.GetTransform());
    auto& u = leaf.AddComponent<UpdateOnly>();
    auto& p = root.AddComponent<Passive>();

    EXPECT_EQ(root.GetComponentInChildren<UpdateOnly>(), &u);
    EXPECT_EQ(leaf.GetComponentInParent<Passive>(), &p);
    EXPECT_EQ(leaf.GetComponent<Passive>(), nullptr);
    EXPECT_EQ(root.GetTransform().Find("Mid/Leaf"), &leaf.GetTransform());

    mid.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<UpdateOnly>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<UpdateOnly>(true), &u);
    EXPECT_EQ(world.FindFirstObjectOfType<UpdateOnly>(), nullptr);
    mid.SetActive(true);
    EXPECT_EQ(world.FindFirstObjectOfType<UpdateOnly>(), &u);
}

TEST(ObjectModel, ComponentsAddedDuringAPassWaitForTheNextFrame)
{
    class Spawner : public Component {
    public:
        UpdateOnly* spawned = nullptr;
        void OnUpdate() override
        {
            if (!spawned) spawned = &GetSceneObject().AddComponent<UpdateOnly>();
        }
    };
    World world;
    SceneObject& o = world.CreateObject("A");
    auto& s = o.AddComponent<Spawner>();
    world.Step(Frame);
    ASSERT_NE(s.spawned, nullptr);
    EXPECT_EQ(s.spawned->updates, 0);
    world.Step(Frame);
    EXPECT_EQ(s.spawned->updates, 1);
}

TEST(ObjectModel, DestroyingDuringUpdateIsSafeForTheRestOfThePass)
{
    class Killer : public Component {
    public:
        Ref<SceneObject> victim;
        void OnUpdate() override
        {
            if (SceneObject* v = victim.Get()) World::Current().DestroyImmediate(*v);
        }
    };
    World world;
    SceneObject& a = world.CreateObject("A");
    SceneObject& b = world.CreateObject("B");
    auto& k = a.AddComponent<Killer>();
    b.AddComponent<UpdateOnly>();
    k.victim = Ref<SceneObject>(&b);
    world.Step(Frame);
    world.Step(Frame);
    EXPECT_EQ(world.ComponentCountForHook(Hook::Update), 1u);
}

TEST(ObjectModel, KeptObjectsSurviveSceneUnload)
{
    World world;
    Scene& s = world.CreateScene("Level");
    world.SetActiveScene(s);
    SceneObject& keep = world.CreateObject("Keep");
    SceneObject& drop = world.CreateObject("Drop");
    Ref<SceneObject> keepRef(&keep), dropRef(&drop);
    world.KeepAcrossSceneLoads(keep);
    EXPECT_TRUE(keep.IsKeptAcrossSceneLoads());

    std::vector<std::string> unloaded;
    world.AddSceneUnloadedListener([&](Scene& scene) { unloaded.push_back(scene.GetName()); });
    world.UnloadScene(s);
    EXPECT_TRUE(keepRef);
    EXPECT_FALSE(dropRef);
    EXPECT_EQ(unloaded, std::vector<std::string>{"Level"});
}

TEST(ObjectModel, TransformHierarchyKeepsWorldPoseWhenAsked)
{
    World world;
    SceneObject& parent = world.CreateObject("P");
    parent.GetTransform().SetPosition({10, 0, 0});
    parent.GetTransform().SetEulerAngles({0, 90, 0});
    SceneObject& child = world.CreateObject("C");
    child.GetTransform().SetPosition({10, 0, 5});

    child.GetTransform().SetParent(&parent.GetTransform(), true);
    const Vec3 world1 = child.GetTransform().GetPosition();
    EXPECT_NEAR(world1.x, 10.0f, 1e-4f);
    EXPECT_NEAR(world1.z, 5.0f, 1e-4f);
    // Yaw 90 turns +z to +x, so a point 5 ahead in world z is 5 to the parent's left (-x).
    const Vec3 local = child.GetTransform().GetLocalPosition();
    EXPECT_NEAR(local.x, -5.0f, 1e-4f);
    EXPECT_NEAR(local.z, 0.0f, 1e-4f);

    // Cycles are refused.
    EXPECT_FALSE(parent.GetTransform().SetParent(&child.GetTransform()));
    // Moving the parent moves the child.
    parent.GetTransform().SetPosition({0, 0, 0});
    EXPECT_NEAR(child.GetTransform().GetPosition().x, 0.0f, 1e-4f);
}

// Versions tell physics and the caches below a transform that its pose may have moved: writing
// again what was just written moves none, any other write moves the whole subtree's.
TEST(ObjectModel, OnlyAWriteThatChangesThePoseMovesTheVersions)
{
    World world;
    Transform& parent = world.CreateObject("P").GetTransform();
    Transform& child = world.CreateObject("C").GetTransform();
    child.SetParent(&parent, false);
    child.SetLocalPosition({0, 1, 0});

    struct Case {
        const char* name;
        void (*first)(Transform& t);
        void (*second)(Transform& t);
        bool moves;
    };
    const auto pose = [](Transform& t) { t.SetPositionAndRotation({1, 2, 0}, Math::Euler({10, 30, 0})); };
    const auto position = [](Transform& t) { t.SetPosition({1, 2, 0}); };
    const auto localRotation = [](Transform& t) { t.SetLocalRotation(Math::Euler({10, 30, 0})); };
    const auto scale = [](Transform& t) { t.SetLocalScale({2, 2, 2}); };
    const Case cases[] = {
        {"the same world pose", pose, pose, false},
        {"the same position", position, position, false},
        {"the same local rotation", localRotation, localRotation, false},
        {"the same scale", scale, scale, false},
        {"a float step along x", position, [](Transform& t) { t.SetPosition({1.0000001f, 2, 0}); }, true},
        {"z from 0 to -0", position, [](Transform& t) { t.SetLocalPosition({1, 2, -0.0f}); }, true},
        {"a degree more of yaw", localRotation, [](Transform& t) { t.SetRotation(Math::Euler({10, 31, 0})); }, true},
        {"another scale", scale, [](Transform& t) { t.SetLocalScale({2, 2, 3}); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.first(parent);
        const std::uint32_t before[] = {parent.GetVersion(), child.GetVersion()};
        const Vec3 childWorld = child.GetPosition();
        c.second(parent);
        EXPECT_EQ(parent.GetVersion() != before[0], c.moves);
        EXPECT_EQ(child.GetVersion() != before[1], c.moves);
        if (!c.moves) {
            EXPECT_EQ(child.GetPosition(), childWorld);
        }
    }
}

// A pose written in one batch must leave every world pose of the hierarchy, and the versions
// that tell physics a pose moved, as a SetLocalRotation each would: with writes to a bone and the
// bones below it in either order, a bone listed twice, a write of the rotation already held, and
// world poses read (cleaned) before the batch.
TEST(ObjectModel, ABatchOfLocalRotationsEqualsOneWriteEach)
{
    // A chain root > hips > spine > head, a hand off the spine and a held item under the hand.
    enum { Root, Hips, Spine, Head, Hand, Item, Count };
    const int parents[Count] = {-1, Root, Hips, Spine, Spine, Hand};
    const char* const names[Count] = {"Root", "Hips", "Spine", "Head", "Hand", "Item"};
    const auto build = [&](World& world, std::vector<Transform*>& t) {
        for (int i = 0; i < Count; ++i) {
            t.push_back(&world.CreateObject(names[i]).GetTransform());
            if (parents[i] >= 0) {
                t[i]->SetParent(t[parents[i]], false);
            }
            t[i]->SetLocalPosition({0.1f * i, 0.5f, 0.02f * i});
            t[i]->SetLocalRotation(Math::Euler({3.0f * i, 7.0f * i, 0}));
        }
    };
    struct Write {
        int bone;
        Vec3 euler;
        float length = 1.0f;   // of the quaternion: the batch normalises as the single write does
    };
    struct Case {
        const char* name;
        std::vector<Write> writes;
        bool readBefore;
        std::vector<int> unmoved;   // transforms whose version must stay
    };
    const Case cases[] = {
        {"parent before child", {{Hips, {0, 20, 0}}, {Spine, {5, 0, 0}}, {Head, {0, 0, 9}}}, true, {Root}},
        {"child before parent", {{Head, {0, 0, 9}}, {Hand, {1, 2, 3}}, {Hips, {0, 20, 0}}}, true, {Root}},
        {"two branches, no reads before", {{Head, {0, 0, 9}}, {Hand, {40, 0, 0}}}, false, {Root, Hips, Spine}},
        {"a bone twice, the last wins", {{Spine, {5, 0, 0}}, {Head, {0, 1, 0}}, {Spine, {0, 50, 0}}}, true, {Root, Hips}},
        {"the rotation already held", {{Hand, {12, 28, 0}}}, true, {Root, Hips, Spine, Head, Hand, Item}},
        {"a held parent over a turning child", {{Spine, {6, 14, 0}}, {Head, {0, 0, 9}}}, true, {Root, Hips, Spine, Hand, Item}},
        {"an unnormalised rotation", {{Hips, {0, 30, 0}, 2.0f}}, true, {Root}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        std::vector<Transform*> single;
        std::vector<Transform*> batched;
        build(world, single);
        build(world, batched);
        if (c.readBefore) {
            for (int i = 0; i < Count; ++i) {
                single[i]->GetLocalToWorld();
                batched[i]->GetLocalToWorld();
            }
        }
        std::vector<std::uint32_t> versions;
        std::vector<Transform::LocalRotationWrite> writes;
        for (const Write& w : c.writes) {
            const Quat q = Math::Euler(w.euler) * w.length;
            single[w.bone]->SetLocalRotation(q);
            writes.push_back({batched[w.bone], q});
        }
        for (int i = 0; i < Count; ++i) {
            versions.push_back(batched[i]->GetVersion());
        }
        Transform::SetLocalRotations(writes);
        for (int i = 0; i < Count; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(batched[i]->GetLocalToWorld(), single[i]->GetLocalToWorld());
            EXPECT_EQ(batched[i]->GetRotation(), single[i]->GetRotation());
            const bool unmoved = std::find(c.unmoved.begin(), c.unmoved.end(), i) != c.unmoved.end();
            EXPECT_EQ(batched[i]->GetVersion() == versions[i], unmoved);
        }
    }
}

// A parent scaled to nothing on some axis has no inverse; placing a child under it in world space
// must still give a finite pose that lands where it can (on the axes that are not collapsed).
TEST(ObjectModel, PlacingUnderAParentScaledToZeroStaysFinite)
{
    const Vec3 scales[] = {{0, 0, 0}, {1, 0, 1}, {0, 2, 0.5f}};
    for (const Vec3& scale : scales) {
        SCOPED_TRACE(testing::Message() << scale.x << " " << scale.y << " " << scale.z);
        World world;
        SceneObject& parent = world.CreateObject("P");
        parent.GetTransform().SetPosition({1, 2, 3});
        parent.GetTransform().SetEulerAngles({0, 90, 0});
        parent.GetTransform().SetLocalScale(scale);
        SceneObject& child = world.CreateObject("C", &parent.GetTransform());
        const Vec3 target{4, 5, 6};
        child.GetTransform().SetPosition(target);
        child.GetTransform().SetRotation(Quat(1, 0, 0, 0));

        const Vec3 local = child.GetTransform().GetLocalPosition();
        const Vec3 placed = child.GetTransform().GetPosition();
        ASSERT_TRUE(std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z));
        // Yaw 90: the parent's x runs along world -z, its z along world +x.
        if (scale.z != 0) {
            EXPECT_NEAR(placed.x, target.x, 1e-4f);
        }
        if (scale.y != 0) {
            EXPECT_NEAR(placed.y, target.y, 1e-4f);
        }
        if (scale.x != 0) {
            EXPECT_NEAR(placed.z, target.z, 1e-4f);
        }
        EXPECT_TRUE(std::isfinite(child.GetTransform().InverseTransformPoint(target).x));
    }
}

namespace {
// Destroys a target object at once from inside one of its lifecycle hooks.
class DestroyInHook : public Component {
public:
    enum class When { Create, Enable, Disable, Destroy };
    DestroyInHook(When w, Ref<SceneObject>* t) : when(w), target(t) {}
    When when;
    Ref<SceneObject>* target;
    void OnCreate() override { Fire(When::Create); }
    void OnEnable() override { Fire(When::Enable); }
    void OnDisable() override { Fire(When::Disable); }
    void OnDestroy() override { Fire(When::Destroy); }

private:
    void Fire(When w)
    {
        if (w == when && *target) {
            World::Current().DestroyImmediate(**target);
        }
    }
};
} // namespace

// The lifecycle walks hold components of objects that a hook may delete on the spot; they must
// stop at the deleted object instead of reading its freed component list (ASan sees the fault).
TEST(ObjectModel, AHookMayDestroyItsOwnObjectOrAChildAtOnce)
{
    using When = DestroyInHook::When;
    struct Case {
        const char* name;
        When when;
        bool targetIsChild;
    };
    const Case cases[] = {
        {"own object in OnCreate", When::Create, false},
        {"own object in OnEnable", When::Enable, false},
        {"own object in OnDisable", When::Disable, false},
        {"own object in OnDestroy", When::Destroy, false},
        {"a child in OnDestroy", When::Destroy, true},
        {"a child in OnDisable", When::Disable, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;   // outlives the world, whose teardown still runs hooks
        World world;
        SceneObject& o = world.CreateObject("O");
        SceneObject& child = world.CreateObject("Child", &o.GetTransform());
        Ref<SceneObject> target(c.targetIsChild ? &child : &o);
        const Ref<SceneObject> childRef(&child);
        const bool throughActivation = c.when == When::Create || c.when == When::Enable;
        if (throughActivation) {
            o.SetActive(false);
        }
        o.AddComponent<DestroyInHook>(c.when, &target);
        AddRecorder(o, journal, "o");
        AddRecorder(child, journal, "child");

        const Ref<SceneObject> self(&o);
        if (throughActivation) {
            o.SetActive(true);
        } else if (c.when == When::Disable) {
            o.SetActive(false);
        } else {
            world.DestroyImmediate(o);
        }
        EXPECT_FALSE(target);
        EXPECT_FALSE(childRef);   // a child goes with its parent too
        world.Step(Frame);
        if (c.targetIsChild && c.when == When::Disable) {
            EXPECT_TRUE(self);
        }
    }
}

// The object model copies through the data layer; a process that never brought up the type
// registry gets one error line and an empty stand-in rather than a crash.
TEST(ObjectModel, InstantiateWithoutTheDataLayerLogsAndGivesAnEmptyObject)
{
    Journal journal;   // outlives the world, whose teardown still notes hooks
    World world;
    SceneObject& original = world.CreateObject("Crate");
    original.AddComponent<Recorder>(&journal, "r");
    Log::ScopedCapture log;
    SceneObject& copy = world.Instantiate(original);
    EXPECT_TRUE(log.Contains("cannot copy 'Crate'"));
    EXPECT_EQ(copy.GetName(), "Crate");
    EXPECT_EQ(copy.GetComponentCount(), 1);   // its transform only
}
