/*
 * Creates, activates and destroys scene objects, groups them into scenes, and drives one frame
 * over them in Step. A component gets OnCreate, then OnEnable, then OnStart in a pending-start
 * pass, and only after that joins the per-hook lists that RunHook walks. Hooks may create, disable
 * or destroy objects during a walk, so the lists are walked by index, removed entries stay as null
 * until Compact, and Ref handles are tested again after hooks. Destroy only queues an object for
 * FlushDestroyQueue late in the frame, while DestroyImmediate acts at once.
 */
#include "engine/core/World.h"

#include "engine/core/HierarchyCopy.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"

#include <algorithm>

namespace Engine {

// Private state of components and objects that only the world's lifecycle code touches.
struct ComponentAccess {
    static SceneObject*& Owner(Component& c) { return c.m_owner; }
    static bool& Created(Component& c) { return c.m_created; }
    static bool& Started(Component& c) { return c.m_started; }
    static bool& EnabledInWorld(Component& c) { return c.m_enabledInWorld; }
    // Index into the world's pending-start list, negative while the component is not waiting for
    // its OnStart.
    static std::int32_t& PendingStartSlot(Component& c) { return c.m_pendingStartSlot; }
    // Index into that hook's list, negative while not attached. Attach, Detach and Compact keep it
    // equal to the component's real place, which lets Detach work without a search.
    static std::int32_t& Slot(Component& c, Hook h) { return c.m_hookSlot[static_cast<int>(h)]; }
    static bool& Live(SceneObject& o) { return o.m_live; }
    static bool& ActiveInHierarchy(SceneObject& o) { return o.m_activeInHierarchy; }
    static bool& DestroyQueued(SceneObject& o) { return o.m_destroyQueued; }
    static Scene*& SceneOf(SceneObject& o) { return o.m_scene; }
    static std::vector<std::unique_ptr<Component>>& Components(SceneObject& o) { return o.m_components; }
};
using A = ComponentAccess;

namespace {
World* g_current = nullptr;
// The hooks that are dispatched through lists. Enabling attaches a component to those it overrides
// and disabling detaches it from all of them, so a hook left out here would not be attached by
// either.
constexpr Hook ListedHooks[ListedHookCount] = {Hook::Update, Hook::PhysicsStep, Hook::LateUpdate, Hook::ImmediateGui,
                                               Hook::FocusChanged};
} // namespace

namespace {
// Components a hook list, and objects the start list, hold before they grow: objects enabled
// during play (pooled effects, a fallen character's parts) come and go within this room.
constexpr std::size_t HookRoom = 1024;
constexpr std::size_t PendingStartRoom = 256;
} // namespace

World::World()
{
    for (HookList& list : m_hooks) {
        list.items.reserve(HookRoom);
    }
    m_pendingStart.reserve(PendingStartRoom);
    // Worlds nest: the newest one is current, and its destructor hands the role back to the one
    // before.
    m_previousCurrent = g_current;
    g_current = this;
    auto kept = std::make_unique<Scene>(*this, "KeptAcrossLoads", 0);
    kept->m_keptAcrossLoads = true;
    m_keptScene = kept.get();
    // The kept scene goes in first and stays at the front; the destructor relies on that when it
    // unloads from the back until one scene is left.
    m_scenes.push_back(std::move(kept));
}

// Registered systems are still told about each scene unloaded here, so they must outlive the world
// or be removed first. UnloadScene refuses the kept scene, which is why its roots are destroyed
// separately.
World::~World()
{
    m_routines.StopEverything();
    // Unload every scene, newest first, running the destruction hooks.
    while (m_scenes.size() > 1) {
        UnloadScene(*m_scenes.back());
    }
    if (m_keptScene) {
        std::vector<SceneObject*> roots = m_keptScene->m_roots;
        for (SceneObject* root : roots) {
            DestroyImmediate(*root);
        }
    }
    m_scenes.clear();
    if (g_current == this) {
        g_current = m_previousCurrent;
    }
}

World& World::Current() { return *g_current; }
World* World::TryCurrent() { return g_current; }

// --- hook lists ------------------------------------------------------------------------------

void World::Attach(Component& c, Hook hook)
{
    std::int32_t& slot = A::Slot(c, hook);
    if (slot >= 0) {
        return;
    }
    HookList& list = m_hooks[static_cast<int>(hook)];
    slot = static_cast<std::int32_t>(list.items.size());
    list.items.push_back(&c);
}

// Leaves a null in the list instead of erasing, because a RunHook pass may be walking it and the
// slots of later components must stay right. Compact closes the gap.
void World::Detach(Component& c, Hook hook)
{
    std::int32_t& slot = A::Slot(c, hook);
    if (slot < 0) {
        return;
    }
    HookList& list = m_hooks[static_cast<int>(hook)];
    list.items[static_cast<std::size_t>(slot)] = nullptr;
    list.dirty = true;
    slot = -1;
}

// Moves the remaining entries forward in place, keeping their order, and rewrites their slots: [A,
// null, C] becomes [A, C] and C's slot goes from 2 to 1.
void World::Compact(Hook hook)
{
    HookList& list = m_hooks[static_cast<int>(hook)];
    if (!list.dirty) {
        return;
    }
    std::size_t write = 0;
    for (Component* c : list.items) {
        if (c) {
            A::Slot(*c, hook) = static_cast<std::int32_t>(write);
            list.items[write++] = c;
        }
    }
    list.items.resize(write);
    list.dirty = false;
}

// Entries are read by index on every turn, since an attach during the pass may reallocate the list
// and a detach may null an entry still ahead. A component disabled and enabled again before its
// turn moves to the end and waits for the next pass.
void World::RunHook(Hook hook)
{
    Compact(hook);
    HookList& list = m_hooks[static_cast<int>(hook)];
    // Components attached during the pass wait for the next one.
    const std::size_t count = list.items.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list.items[i];
        if (!c) {
            continue;
        }
        switch (hook) {
        case Hook::Update: c->OnUpdate(); break;
        case Hook::PhysicsStep: c->OnPhysicsStep(); break;
        case Hook::LateUpdate: c->OnLateUpdate(); break;
        case Hook::ImmediateGui: c->OnImmediateGui(); break;
        // FocusChanged ends up here because its hook takes an argument; NotifyFocus walks that
        // list itself.
        default: break;
        }
    }
    Compact(hook);
}

void World::RunImmediateGuiHooks() { RunHook(Hook::ImmediateGui); }

// Skips the nulls that detached components leave until the next Compact, so the count is right in
// the middle of a pass too.
std::size_t World::ComponentCountForHook(Hook hook) const
{
    const auto& items = m_hooks[static_cast<int>(hook)].items;
    return static_cast<std::size_t>(std::count_if(items.begin(), items.end(), [](Component* c) { return c != nullptr; }));
}

// --- enable / disable ------------------------------------------------------------------------

void World::EnableComponent(Component& c)
{
    if (A::EnabledInWorld(c)) {
        return;
    }
    // Set before OnEnable, so that a nested enable returns at once and a disable from inside the
    // hook takes effect.
    A::EnabledInWorld(c) = true;
    const Ref<Component> alive(&c);
    c.OnEnable();
    if (!alive || !A::EnabledInWorld(c)) {
        return;   // OnEnable disabled it again, or destroyed it
    }
    // The first time round the component only queues for OnStart, and RunPendingStarts attaches
    // its hooks afterwards, so no OnUpdate comes before OnStart. One that has already started is
    // attached straight away.
    if (!A::Started(c)) {
        if (A::PendingStartSlot(c) < 0) {
            A::PendingStartSlot(c) = static_cast<std::int32_t>(m_pendingStart.size());
            m_pendingStart.push_back(&c);
        }
        return;
    }
    for (Hook h : ListedHooks) {
        if (c.Overrides(h)) {
            Attach(c, h);
        }
    }
}

// Clears the flag first, so a nested call does nothing, then takes the component out of every list
// and stops its routines. OnDisable comes last: the bookkeeping is done by then, and the component
// is not touched after the hook.
void World::DisableComponent(Component& c)
{
    if (!A::EnabledInWorld(c)) {
        return;
    }
    A::EnabledInWorld(c) = false;
    for (Hook h : ListedHooks) {
        Detach(c, h);
    }
    if (std::int32_t& slot = A::PendingStartSlot(c); slot >= 0) {
        m_pendingStart[static_cast<std::size_t>(slot)] = nullptr;
        slot = -1;
    }
    if (c.RunningRoutineCount() > 0) {
        m_routines.StopAll(c);
    }
    c.OnDisable();
}

void World::RunPendingStarts()
{
    // OnStart may enable more components: they start in this same pass.
    for (std::size_t i = 0; i < m_pendingStart.size(); ++i) {
        Component* c = m_pendingStart[i];
        if (!c) {
            continue;
        }
        // Slot and started flag are settled before OnStart, so if the hook disables and enables
        // its component again, that is handled as an already started one and is not queued twice.
        m_pendingStart[i] = nullptr;
        A::PendingStartSlot(*c) = -1;
        A::Started(*c) = true;
        const Ref<Component> alive(c);
        c->OnStart();
        // OnStart may have disabled or destroyed the component, and neither may end up in the hook
        // lists.
        if (alive && A::EnabledInWorld(*c)) {
            for (Hook h : ListedHooks) {
                if (c->Overrides(h)) {
                    Attach(*c, h);
                }
            }
        }
    }
    m_pendingStart.clear();
}

// --- activation ------------------------------------------------------------------------------

void World::CollectActivationChanges(SceneObject& o, bool parentActive, std::vector<Ref<SceneObject>>& becameActive,
                                     std::vector<Ref<SceneObject>>& becameInactive)
{
    // An object is active only if it is live, its own flag is set and all its ancestors are
    // active. Flags for the whole subtree are updated here before any hook runs, so hooks see the
    // final state; only objects whose state flipped are listed, parents before children.
    const bool active = parentActive && o.IsActiveSelf() && A::Live(o);
    if (active != o.IsActiveInHierarchy()) {
        A::ActiveInHierarchy(o) = active;
        (active ? becameActive : becameInactive).push_back(Ref<SceneObject>(&o));
    }
    for (Transform* child : o.GetTransform().GetChildren()) {
        CollectActivationChanges(child->GetSceneObject(), active, becameActive, becameInactive);
    }
}

void World::RefreshActivation(SceneObject& root, bool parentActive)
{
    // Hooks may change activation again (re-entry), so each depth has its own reused lists:
    // no allocation once they have grown.
    if (m_activationDepth >= m_activationScratch.size()) {
        m_activationScratch.push_back(std::make_unique<ActivationScratch>());
    }
    // The scratch lists are held by pointer, so when a nested call adds a deeper level, the
    // references taken here stay valid.
    ActivationScratch& scratch = *m_activationScratch[m_activationDepth++];
    std::vector<Ref<SceneObject>>& becameActive = scratch.becameActive;
    std::vector<Ref<SceneObject>>& becameInactive = scratch.becameInactive;
    becameActive.clear();
    becameInactive.clear();
    CollectActivationChanges(root, parentActive, becameActive, becameInactive);

    // A hook may destroy its own object at once: `ref` is checked again after each one, so the
    // walk never reads the component list of a deleted object.
    for (const Ref<SceneObject>& ref : becameInactive) {
        for (std::size_t i = 0; ref && i < A::Components(*ref.Get()).size(); ++i) {
            DisableComponent(*A::Components(*ref.Get())[i]);
        }
    }
    // Two phases so that every component of the subtree exists and is created before any of
    // them is enabled: companions found in OnCreate are ready by OnEnable.
    for (const Ref<SceneObject>& ref : becameActive) {
        // The size is read again on each turn because OnCreate may add components to the same
        // object. Components switched off by their own flag are created as well; the next phase is
        // the one that leaves them out.
        for (std::size_t i = 0; ref && i < A::Components(*ref.Get()).size(); ++i) {
            Component& c = *A::Components(*ref.Get())[i];
            if (!A::Created(c)) {
                A::Created(c) = true;
                c.OnCreate();
            }
        }
    }
    for (const Ref<SceneObject>& ref : becameActive) {
        for (std::size_t i = 0; ref && i < A::Components(*ref.Get()).size(); ++i) {
            Component& c = *A::Components(*ref.Get())[i];
            // Activity is checked again here because a hook earlier in this pass may have switched
            // the object off since it was listed.
            if (c.IsEnabled() && A::Created(c) && ref->IsActiveInHierarchy()) {
                EnableComponent(c);
            }
        }
    }
    --m_activationDepth;
}

void World::OnActiveChanged(SceneObject& object)
{
    Transform* parent = object.GetTransform().GetParent();
    // A root has no parent to hold it back, so its own flag alone decides.
    RefreshActivation(object, parent ? parent->GetSceneObject().IsActiveInHierarchy() : true);
}

void World::OnParentChanged(SceneObject& object)
{
    // Objects not yet in a scene are skipped; PlaceNewObject and Instantiate bring them to life
    // themselves once they are linked.
    if (!A::Live(object)) {
        return;
    }
    Transform* parent = object.GetTransform().GetParent();
    if (parent && !A::Live(parent->GetSceneObject())) {
        return;
    }
    if (parent) {
        // A root joining a hierarchy stops being a root; it follows the parent's scene.
        RemoveRoot(object);
        // Must follow RemoveRoot, which finds the root list through the old scene pointer that
        // this call overwrites.
        SetLiveRecursive(object, A::SceneOf(parent->GetSceneObject()), true);
    } else if (Scene* scene = A::SceneOf(object)) {
        // An object taken out of its parent becomes a root of the scene it was already in.
        AddRoot(object, *scene);
    }
    OnActiveChanged(object);
}

void World::OnComponentAdded(Component& component)
{
    SceneObject& o = component.GetSceneObject();
    // On an inactive object nothing runs yet; RefreshActivation creates the component when the
    // object becomes active.
    if (!o.IsActiveInHierarchy()) {
        return;
    }
    A::Created(component) = true;
    const Ref<Component> alive(&component);
    component.OnCreate();
    if (alive && component.IsEnabled() && o.IsActiveInHierarchy()) {
        EnableComponent(component);
    }
}

void World::OnComponentEnabledChanged(Component& component)
{
    SceneObject& o = component.GetSceneObject();
    if (component.IsEnabled()) {
        // A component that has not been created yet is left alone, because the code that runs its
        // OnCreate enables it afterwards. This keeps OnEnable from coming before OnCreate.
        if (o.IsActiveInHierarchy() && A::Created(component)) {
            EnableComponent(component);
        }
    } else {
        DisableComponent(component);
    }
}

void World::NotifyFocus(bool focused)
{
    Device::SetFocus(focused);
    Compact(Hook::FocusChanged);
    auto& items = m_hooks[static_cast<int>(Hook::FocusChanged)].items;
    const std::size_t count = items.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (Component* c = items[i]) {
            c->OnFocusChanged(focused);
        }
    }
}

// --- scenes ----------------------------------------------------------------------------------

Scene& World::CreateScene(std::string name)
{
    m_scenes.push_back(std::make_unique<Scene>(*this, std::move(name), m_nextSceneId++));
    Scene& scene = *m_scenes.back();
    // The first scene created while none is active becomes the active one; later scenes have to be
    // chosen through SetActiveScene.
    if (!m_activeScene) {
        m_activeScene = &scene;
    }
    return scene;
}

bool World::SetActiveScene(Scene& scene)
{
    if (scene.IsKeptAcrossLoads() || !scene.IsLoaded()) {
        return false;
    }
    m_activeScene = &scene;
    return true;
}

Scene* World::FindScene(std::string_view name) const
{
    for (const auto& s : m_scenes) {
        // The kept scene is not found even by its own name. Among scenes sharing a name, the
        // oldest wins.
        if (s->GetName() == name && !s->IsKeptAcrossLoads()) {
            return s.get();
        }
    }
    return nullptr;
}

Scene& World::GetKeptScene() { return *m_keptScene; }

// Systems are told while the objects still exist, listeners once they are gone. The scene itself
// stays allocated until this function returns, so listeners can still read it, and its cleared
// loaded flag makes SetActiveScene refuse it.
void World::UnloadScene(Scene& scene)
{
    if (&scene == m_keptScene) {
        return;
    }
    for (EngineSystem* system : m_systems) {
        system->OnSceneUnloading(*this, scene);
    }
    // A copy, because DestroyImmediate takes each root out of the scene's own list while this loop
    // runs.
    std::vector<SceneObject*> roots = scene.m_roots;
    for (SceneObject* root : roots) {
        DestroyImmediate(*root);
    }
    scene.m_loaded = false;
    for (auto& listener : m_unloadListeners) {
        listener(scene);
    }
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [&](const auto& s) { return s.get() == &scene; });
    std::unique_ptr<Scene> owned = std::move(*it);
    m_scenes.erase(it);
    if (m_activeScene == &scene) {
        m_activeScene = nullptr;
        // There is no break, so the last match stands: the newest remaining scene becomes active,
        // or none if only the kept scene is left.
        for (const auto& s : m_scenes) {
            if (!s->IsKeptAcrossLoads()) {
                m_activeScene = s.get();
            }
        }
    }
}

void World::AddSceneUnloadedListener(std::function<void(Scene&)> listener)
{
    m_unloadListeners.push_back(std::move(listener));
}

void World::SetLiveRecursive(SceneObject& o, Scene* scene, bool live)
{
    A::Live(o) = live;
    A::SceneOf(o) = scene;
    for (Transform* child : o.GetTransform().GetChildren()) {
        SetLiveRecursive(child->GetSceneObject(), scene, live);
    }
}

void World::RemoveRoot(SceneObject& o)
{
    if (Scene* scene = A::SceneOf(o)) {
        auto& roots = scene->m_roots;
        roots.erase(std::remove(roots.begin(), roots.end(), &o), roots.end());
    }
}

// Adding a root twice leaves a single entry. The subtree is marked live and given its scene, but
// no hooks run until the caller refreshes activation.
void World::AddRoot(SceneObject& o, Scene& scene)
{
    auto& roots = scene.m_roots;
    if (std::find(roots.begin(), roots.end(), &o) == roots.end()) {
        roots.push_back(&o);
    }
    SetLiveRecursive(o, &scene, true);
}

// Ownership passes from the unique_ptr to the scene. The object is registered as a root before its
// hooks run, so they already find it in place.
SceneObject& World::AdoptRoot(std::unique_ptr<SceneObject> root, Scene& scene)
{
    SceneObject& o = *root.release();
    AddRoot(o, scene);
    RefreshActivation(o, true);
    return o;
}

// --- objects ---------------------------------------------------------------------------------

void World::BringToLifeUnder(SceneObject& o, Transform& parent)
{
    SceneObject& p = parent.GetSceneObject();
    // A parent outside a live scene leaves the object dormant, and an object that is already live
    // is not brought to life twice.
    if (!A::Live(p) || A::Live(o)) {
        return;
    }
    SetLiveRecursive(o, A::SceneOf(p), true);
    RefreshActivation(o, p.IsActiveInHierarchy());
}

void World::PlaceNewObject(SceneObject& o, Transform* parent)
{
    if (parent) {
        // Under a template it stays part of the template; under a live parent it comes to life.
        o.GetTransform().SetParent(parent, false);
        BringToLifeUnder(o, *parent);
        return;
    }
    Scene* scene = m_activeScene;
    if (!scene) {
        // CreateScene also makes this the active scene, so later objects without a parent land in
        // it too.
        scene = &CreateScene("Untitled");
    }
    AddRoot(o, *scene);
    RefreshActivation(o, true);
}

SceneObject& World::CreateObject(std::string name, Transform* parent)
{
    return CreateObject(std::move(name), nullptr, parent);
}

SceneObject& World::CreateObject(std::string name, std::unique_ptr<Transform> transform, Transform* parent)
{
    auto* o = new SceneObject(std::move(name));
    if (transform) {
        // The transform has to be exchanged before placement, which makes the object live and may
        // run hooks that use it.
        o->ReplaceTransform(std::move(transform));
    }
    PlaceNewObject(*o, parent);
    return *o;
}

SceneObject& World::Instantiate(const SceneObject& original, Transform* parent)
{
    std::unique_ptr<SceneObject> copy = CopyHierarchy(original);
    SceneObject* o = copy.release();
    PlaceNewObject(*o, parent);
    return *o;
}

// The pose is set before placement, so OnCreate and OnEnable already see it. Under a parent,
// SetParent converts it to local values first, and BringToLifeUnder then runs the hooks.
SceneObject& World::Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation, Transform* parent)
{
    std::unique_ptr<SceneObject> copy = CopyHierarchy(original);
    copy->GetTransform().SetPositionAndRotation(position, rotation);
    SceneObject* o = copy.release();
    if (parent) {
        o->GetTransform().SetParent(parent, true);   // keeps the given world pose
        BringToLifeUnder(*o, *parent);
        return *o;
    }
    PlaceNewObject(*o, nullptr);
    return *o;
}

// The flag keeps an object from being queued twice. The object stays alive and active until the
// next FlushDestroyQueue.
void World::Destroy(SceneObject& object)
{
    if (!A::DestroyQueued(object)) {
        A::DestroyQueued(object) = true;
        m_destroyObjects.emplace_back(&object);
    }
}

void World::Destroy(Component& component)
{
    if (dynamic_cast<Transform*>(&component)) {
        Log::Error("A Transform cannot be destroyed on its own; destroy its scene object instead.");
        return;
    }
    // Queuing the same component twice does no harm: after the first destruction the second handle
    // reads as null and is skipped.
    m_destroyComponents.emplace_back(&component);
}

// Calls fn on each direct child, and the two users pass themselves, so this is the recursive step
// of their walks. Leaves return early without allocating a list.
void World::ForEachChildByHandle(SceneObject& o, void (World::*fn)(SceneObject&))
{
    if (o.GetTransform().GetChildCount() == 0) {
        return;
    }
    // By handle: a hook on the way may destroy a sibling at once.
    std::vector<Ref<SceneObject>> children;
    children.reserve(o.GetTransform().GetChildren().size());
    for (Transform* child : o.GetTransform().GetChildren()) {
        children.emplace_back(&child->GetSceneObject());
    }
    for (const Ref<SceneObject>& child : children) {
        if (SceneObject* c = child.Get()) {
            (this->*fn)(*c);
        }
    }
}

// Disables the object's own components, then its descendants. DisableComponent ignores those
// already disabled, so running this after RefreshActivation calls no OnDisable twice.
void World::DisableHierarchy(SceneObject& o)
{
    const Ref<SceneObject> ref(&o);
    for (std::size_t i = 0; ref && i < A::Components(o).size(); ++i) {
        DisableComponent(*A::Components(o)[i]);
    }
    if (ref) {
        ForEachChildByHandle(o, &World::DisableHierarchy);
    }
}

void World::DestroyHierarchyHooks(SceneObject& o)
{
    const Ref<SceneObject> ref(&o);
    for (std::size_t i = 0; ref && i < A::Components(o).size(); ++i) {
        Component& c = *A::Components(o)[i];
        if (A::Created(c)) {
            // Cleared before the hook, so a destruction started from inside OnDestroy does not
            // call it again. Components that never got OnCreate get no OnDestroy either.
            A::Created(c) = false;
            c.OnDestroy();
        }
    }
    if (ref) {
        ForEachChildByHandle(o, &World::DestroyHierarchyHooks);
    }
}

// For a live object the order is disable, OnDestroy, unregister, delete, with the handle tested
// after each round of hooks because one of them may have finished the job. Objects that are not
// live, such as templates, skip the hooks and are simply deleted.
void World::DestroyImmediate(SceneObject& object)
{
    Ref<SceneObject> ref(&object);
    if (A::Live(object)) {
        // Deactivate the subtree so that every OnDisable runs and routines stop.
        A::Live(object) = false;
        RefreshActivation(object, false);
        if (!ref) {
            return;   // a hook destroyed it already
        }
        // Destroyed from a hook of an outer activation pass, the subtree may already read as
        // inactive while its components wait in that pass to be disabled: disable them here, or
        // the per-hook lists would keep pointers to freed components.
        DisableHierarchy(object);
        if (!ref) {
            return;
        }
        DestroyHierarchyHooks(object);
        if (!ref) {
            return;
        }
    }
    // Only a parentless object can be in a scene's root list.
    if (!object.GetTransform().GetParent()) {
        RemoveRoot(object);
    }
    delete &object;   // unlinks from its parent; children and components go with it
}

void World::DestroyImmediate(Component& component)
{
    if (dynamic_cast<Transform*>(&component)) {
        Log::Error("A Transform cannot be destroyed on its own; destroy its scene object instead.");
        return;
    }
    SceneObject& o = component.GetSceneObject();
    DisableComponent(component);
    if (A::Created(component)) {
        A::Created(component) = false;
        component.OnDestroy();
    }
    auto& comps = A::Components(o);
    // Looked up after the hooks, since they may have added components and shifted the list.
    // Erasing the entry deletes the component.
    auto it = std::find_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == &component; });
    if (it != comps.end()) {
        comps.erase(it);
    }
}

// Moves the whole hierarchy the object belongs to, not just the object, because only roots belong
// to a scene directly. Activity does not change, so no hooks run.
void World::KeepAcrossSceneLoads(SceneObject& object)
{
    SceneObject* root = &object.GetTransform().GetRoot()->GetSceneObject();
    if (!A::Live(*root) || A::SceneOf(*root) == m_keptScene) {
        return;
    }
    // Has to come before AddRoot, which overwrites the scene pointer that RemoveRoot uses to find
    // the old list.
    RemoveRoot(*root);
    AddRoot(*root, *m_keptScene);
}

// Both loops go by index and read the size again each time, so entries appended by hooks to the
// list being walked are still reached. Those destroyed by other means in the meantime read as
// null.
void World::FlushDestroyQueue()
{
    // Destructions queued by OnDestroy hooks run in the same flush.
    for (std::size_t i = 0; i < m_destroyComponents.size(); ++i) {
        if (Component* c = m_destroyComponents[i].Get()) {
            DestroyImmediate(*c);
        }
    }
    m_destroyComponents.clear();
    for (std::size_t i = 0; i < m_destroyObjects.size(); ++i) {
        if (SceneObject* o = m_destroyObjects[i].Get()) {
            DestroyImmediate(*o);
        }
    }
    m_destroyObjects.clear();
}

// --- frame -----------------------------------------------------------------------------------

void World::AddSystem(EngineSystem& system)
{
    // A system is registered once at most, and systems are called in the order they were added.
    if (std::find(m_systems.begin(), m_systems.end(), &system) == m_systems.end()) {
        m_systems.push_back(&system);
    }
}

void World::RemoveSystem(EngineSystem& system)
{
    m_systems.erase(std::remove(m_systems.begin(), m_systems.end(), &system), m_systems.end());
}

void World::AddFrameCallback(std::function<void(World&)> callback) { m_frameCallbacks.push_back(std::move(callback)); }

void World::RunPhysicsSteps()
{
    m_time.physicsAccumulator += m_time.deltaTime;
    const double step = m_time.fixedDeltaTime;
    // The small tolerance lets a step run when rounding has left the accumulator a hair short of
    // it, instead of putting it off by a frame.
    while (step > 0.0 && m_time.physicsAccumulator + 1e-9 >= step) {
        m_time.physicsAccumulator -= step;
        m_time.fixedTime += step;
        // While this is set, Time::DeltaTime returns the fixed step to the hooks and systems
        // called here.
        m_time.inPhysicsStep = true;
        RunHook(Hook::PhysicsStep);
        for (EngineSystem* system : m_systems) {
            system->PhysicsStep(*this, m_time.fixedDeltaTime);
        }
        m_time.inPhysicsStep = false;
        ++m_time.physicsStepsThisFrame;
    }
}

// The order carries meaning: starts come before physics and Update, so a component enabled during
// Update gets its OnStart in the next frame. LateUpdate follows the systems' Animate, so it sees
// the result of animation, and rendering comes before queued destructions are carried out.
void World::Step(float realDeltaSeconds)
{
    m_inFrame = true;
    m_time.BeginFrame(realDeltaSeconds);
    for (EngineSystem* system : m_systems) {
        system->BeginFrame(*this);
    }
    RunPendingStarts();
    RunPhysicsSteps();
    RunHook(Hook::Update);
    m_routines.ResumeFramePass(m_time.frameCount, m_time.time, m_time.unscaledTime);
    for (std::size_t i = 0; i < m_frameCallbacks.size(); ++i) {
        m_frameCallbacks[i](*this);
    }
    for (EngineSystem* system : m_systems) {
        system->AfterUpdate(*this);
    }
    for (EngineSystem* system : m_systems) {
        system->Animate(*this);
    }
    RunHook(Hook::LateUpdate);
    for (EngineSystem* system : m_systems) {
        system->Render(*this);
    }
    FlushDestroyQueue();
    m_routines.ResumeEndOfFramePass(m_time.frameCount);
    // The second flush removes what the end-of-frame routines queued, so those objects do not live
    // on into the next frame.
    FlushDestroyQueue();
    for (EngineSystem* system : m_systems) {
        system->EndFrame(*this);
    }
    m_inFrame = false;
}

} // namespace Engine
