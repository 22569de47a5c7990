/*
 * Keeps inactive clones on one stack per template and hands them out again. The static calls find
 * the pool through the shared State and work on that instance: Get pops a waiting clone, else
 * recalls the longest out of a full bounded template, else clones anew; Return looks up the
 * template by the clone's id, deactivates the clone and pushes it back. State also follows the
 * pool's life: enabling registers a pool, disabling marks it, and a scene unload after that drops
 * the instance. OnCreate adds the unload listener this relies on.
 */
#include "src/core/ObjectPool.h"

#include "engine/core/World.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <memory>

namespace Corekit {

namespace {

// Shared by the static calls and the pool's hooks. The flag is separate from the reference: the
// pool may be destroyed while `initialized` stays true, until an unload or DomainReset clears it.
struct State {
    Engine::Ref<ObjectPool> instance;
    bool initialized = false;
    // Pools disabled since they last registered: each waits for one scene unload.
    std::vector<std::int32_t> listening;
    // The world our unload listener is registered with (the engine has no way to remove one).
    Engine::World* listenerWorld = nullptr;
};

State& S()
{
    static State* state = new State();   // never destroyed: see EventHandler
    return *state;
}

void OnSceneUnloaded()
{
    State& s = S();
    // With no disabled pool on the list, an unload leaves the current one in use. Otherwise the
    // flag falls together with the instance, so that the next pool enabled can register.
    if (s.listening.empty()) {
        return;
    }
    s.initialized = false;
    s.instance.Reset();
    s.listening.clear();
}

// Forgets the registration when the world (and so its listener list) goes away, so that a new
// world at the same address gets a listener of its own.
struct ListenerToken {
    Engine::World* world;
    ~ListenerToken()
    {
        if (S().listenerWorld == world) {
            S().listenerWorld = nullptr;
        }
    }
};

void EnsureUnloadListener(Engine::World& world)
{
    State& s = S();
    if (s.listenerWorld == &world) {
        return;
    }
    // Copies of the listener share one token, whose destructor runs when the last copy goes. The
    // temporary given to make_shared is destroyed here as well, while listenerWorld still differs
    // from this world; were it set before this line, that destructor would clear it and the next
    // call would add a second listener.
    auto token = std::make_shared<ListenerToken>(ListenerToken{&world});
    world.AddSceneUnloadedListener([token](Engine::Scene&) { OnSceneUnloaded(); });
    s.listenerWorld = &world;
}

void StopListening(std::int32_t id)
{
    auto& l = S().listening;
    l.erase(std::remove(l.begin(), l.end(), id), l.end());
}

} // namespace

// --- front end -----------------------------------------------------------------------------------

ObjectPool* ObjectPool::Instance()
{
    State& s = S();
    if (ObjectPool* pool = s.instance.Get()) {
        return pool;
    }
    Engine::World* world = Engine::World::TryCurrent();
    if (!world) {
        return nullptr;
    }
    Engine::SceneObject& object = world->CreateObject("[Corekit] ObjectPool");
    ObjectPool& pool = object.AddComponent<ObjectPool>();
    // OnEnable skips registration while `initialized` is true, as it still is when a registered
    // pool was destroyed without an unload. Setting the instance here covers that case.
    s.instance = &pool;
    return &pool;
}

bool ObjectPool::IsInitialized() { return S().initialized; }

Engine::SceneObject& ObjectPool::Get(const Engine::SceneObject& original)
{
    return Get(original, Engine::Vec3(0.0f), Engine::Quat(1.0f, 0.0f, 0.0f, 0.0f), nullptr);
}

Engine::SceneObject& ObjectPool::Get(const Engine::SceneObject& original, const Engine::Vec3& position,
                                     const Engine::Quat& rotation)
{
    return Get(original, position, rotation, nullptr);
}

Engine::SceneObject& ObjectPool::Get(const Engine::SceneObject& original, const Engine::Vec3& position,
                                     const Engine::Quat& rotation, Engine::Transform* parent)
{
    ObjectPool* pool = Instance();
    if (!pool) {
        // No world: nothing to hand out from, but cloning needs the world too.
        return Engine::World::Current().Instantiate(original, position, rotation, parent);
    }
    return pool->GetOnInstance(original, position, rotation, parent);
}

Engine::SceneObject* ObjectPool::Get(const Engine::TemplateRef& original)
{
    return original ? &Get(*original.Get()) : nullptr;
}

Engine::SceneObject* ObjectPool::Get(const Engine::TemplateRef& original, const Engine::Vec3& position,
                                     const Engine::Quat& rotation, Engine::Transform* parent)
{
    return original ? &Get(*original.Get(), position, rotation, parent) : nullptr;
}

void ObjectPool::Return(Engine::SceneObject& clone)
{
    // Reads the reference directly, because Instance() would create a pool that cannot know this
    // clone.
    if (ObjectPool* pool = S().instance.Get()) {
        pool->ReturnOnInstance(clone);
    }
}

bool ObjectPool::IsPoolObject(const Engine::SceneObject& object)
{
    ObjectPool* pool = Instance();
    return pool && pool->m_instantiated.Contains(object.GetInstanceId());
}

void ObjectPool::PreloadTemplates(std::span<const PreloadedTemplate> templates)
{
    // The clones of every entry may all be out at once later: room to track them all.
    std::size_t out = 0;
    for (const PreloadedTemplate& entry : templates) {
        // The larger number counts, so 5 clones with capacity 8 reserve 8; the 0 keeps negative
        // values from turning into huge unsigned ones.
        out += static_cast<std::size_t>(std::max({entry.m_Count, entry.m_Capacity, 0}));
    }
    if (ObjectPool* pool = Instance()) {
        pool->m_instantiated.Reserve(pool->m_instantiated.Size() + out);
    }
    std::vector<Engine::Ref<Engine::SceneObject>> made;
    for (const PreloadedTemplate& entry : templates) {
        if (!entry.m_Template) {
            continue;
        }
        SetCapacity(*entry.m_Template.Get(), entry.m_Capacity);
        if (entry.m_Count <= 0) {
            continue;
        }
        // Clones are collected first and returned only in the second loop. Returned at once, each
        // would be popped by the next Get, and a count of 5 would prepare a single clone.
        made.clear();
        for (int i = 0; i < entry.m_Count; ++i) {
            made.emplace_back(&Get(*entry.m_Template.Get()));
        }
        for (const auto& ref : made) {
            if (Engine::SceneObject* clone = ref.Get()) {
                Return(*clone);
            }
        }
    }
}

void ObjectPool::SetCapacity(const Engine::SceneObject& original, int capacity)
{
    ObjectPool* pool = Instance();
    if (!pool) {
        return;
    }
    const std::int32_t id = original.GetInstanceId();
    if (capacity <= 0) {
        // Only the bound goes. Clones still out stay in m_instantiated, so Return keeps accepting
        // them.
        pool->m_bounds.Erase(id);
        return;
    }
    Bound& bound = pool->m_bounds[id];
    bound.capacity = static_cast<std::size_t>(capacity);
    // Room for a full set in both lists and in m_instantiated, so that handing out and returning
    // up to the capacity does not have to grow them.
    bound.out.reserve(bound.capacity);
    pool->m_pool[id].reserve(bound.capacity);
    pool->m_instantiated.Reserve(pool->m_instantiated.Size() + bound.capacity);
}

void ObjectPool::MarkAsPersistent()
{
    if (ObjectPool* pool = Instance()) {
        Engine::World::Current().KeepAcrossSceneLoads(pool->GetSceneObject());
    }
}

void ObjectPool::DomainReset()
{
    // listenerWorld is left alone: the listener cannot be removed from a living world, and
    // forgetting it would register a second one there.
    State& s = S();
    s.initialized = false;
    s.instance.Reset();
    s.listening.clear();
}

// --- the instance --------------------------------------------------------------------------------

std::size_t ObjectPool::WaitingCount(const Engine::SceneObject& original) const
{
    const auto* stack = m_pool.Find(original.GetInstanceId());
    return stack ? stack->size() : 0;
}

Engine::SceneObject* ObjectPool::PopWaiting(std::int32_t templateId)
{
    auto* stack = m_pool.Find(templateId);
    while (stack && !stack->empty()) {
        Engine::SceneObject* clone = stack->back().Get();
        // Popped before the check, so a reference to a destroyed clone is dropped and the loop
        // moves on to the next.
        stack->pop_back();
        if (clone) {
            return clone;
        }
    }
    return nullptr;
}

Engine::SceneObject* ObjectPool::TakeBackOldest(Bound& bound)
{
    // Destroyed clones are forgotten on the way (they no longer count against the capacity).
    while (!bound.out.empty()) {
        // With capacity 3 and a destroyed clone in front of two live ones, the first pass erases
        // the dead entry and the second sees 2 < 3 and returns null, so the caller clones anew.
        // With three live ones the front clone is returned to the pool instead.
        Engine::SceneObject* oldest = bound.out.front().Get();
        if (oldest && bound.out.size() < bound.capacity) {
            return nullptr;
        }
        if (oldest) {
            ReturnOnInstance(*oldest);   // drops it from bound.out
            return oldest;
        }
        bound.out.erase(bound.out.begin());
    }
    return nullptr;
}

Engine::SceneObject& ObjectPool::GetOnInstance(const Engine::SceneObject& original, const Engine::Vec3& position,
                                               const Engine::Quat& rotation, Engine::Transform* parent)
{
    const std::int32_t templateId = original.GetInstanceId();
    Engine::SceneObject* clone = PopWaiting(templateId);
    Bound* bound = m_bounds.Find(templateId);
    // The first pop left the stack empty, so the clone that TakeBackOldest pushes is the one the
    // second pop finds.
    if (!clone && bound && TakeBackOldest(*bound)) {
        clone = PopWaiting(templateId);
    }
    if (!clone) {
        clone = &Engine::World::Current().Instantiate(original, position, rotation, parent);
    } else {
        Engine::Transform& t = clone->GetTransform();
        t.SetPosition(position);
        t.SetRotation(rotation);
        t.SetParent(parent, true);
        // Activation comes last, so that whatever runs on it already sees the new pose and parent.
        clone->SetActive(true);
    }
    m_instantiated.Insert(clone->GetInstanceId(), templateId);
    // Appending keeps `out` in hand-out order, which TakeBackOldest needs to find the oldest at
    // the front. A recalled clone was removed on its return and so rejoins at the back.
    if (bound) {
        bound->out.emplace_back(clone);
    }
    return *clone;
}

void ObjectPool::ReturnOnInstance(Engine::SceneObject& clone)
{
    const std::int32_t* templateId = m_instantiated.Find(clone.GetInstanceId());
    if (!templateId) {
        Engine::Log::Error("{0} is not a Pool Object. To use PoolObject you have to Instantiate object via ObjectPool.Get",
                           clone.GetName());
        return;
    }
    // Copied because the pointer leads into m_instantiated, and the entry is erased on the next
    // line. Erasing before the clone is deactivated also means that a second Return fails the
    // lookup above, so a clone is not stacked twice.
    const std::int32_t id = *templateId;
    m_instantiated.Erase(clone.GetInstanceId());
    if (Bound* bound = m_bounds.Find(id)) {
        std::erase_if(bound->out, [&](const auto& ref) { return ref.Get() == &clone; });
    }
    clone.SetActive(false);
    clone.GetTransform().SetParent(&GetTransform(), true);
    m_pool[id].emplace_back(&clone);
}

// --- hooks ---------------------------------------------------------------------------------------

void ObjectPool::OnCreate()
{
    if (Engine::Scene* scene = GetSceneObject().GetScene()) {
        EnsureUnloadListener(scene->GetWorld());
    }
}

void ObjectPool::OnEnable()
{
    State& s = S();
    // The first pool enabled registers; another one enabled while the flag is set leaves the
    // instance as it is.
    if (!s.initialized) {
        s.instance = this;
        s.initialized = true;
    }
    // An enabled pool never reacts to scene unloads, also when it is enabled again after being
    // disabled without an unload (else the next unload would forget a pool that is in use).
    StopListening(GetInstanceId());
}

void ObjectPool::OnDisable()
{
    auto& l = S().listening;
    // A pool is listed once however often it is disabled. The entry lasts until the pool is
    // enabled again or the list is cleared by an unload or DomainReset.
    if (std::find(l.begin(), l.end(), GetInstanceId()) == l.end()) {
        l.push_back(GetInstanceId());
    }
}

void ObjectPool::OnStart()
{
    if (!m_PreloadedTemplates.empty()) {
        // Goes through the static front end, so the clones land in the registered instance, which
        // is another pool if that one registered first.
        PreloadTemplates(m_PreloadedTemplates);
    }
}

} // namespace Corekit
