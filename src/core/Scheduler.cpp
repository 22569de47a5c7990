#include "src/core/Scheduler.h"

#include "engine/core/World.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Corekit {

namespace {

// The pending list holds small records, so that removing from its middle moves bytes, not
// callables; the callables sit in slots that never move while their event is pending.
struct Entry {
    std::uint64_t id;
    double endTime;
    std::uint32_t slot;
};

// Events pending at once that a match's play stays within (effects, timers of every character):
// the lists are made this large up front and grow only past it.
constexpr std::size_t PendingRoom = 256;

struct State {
    State()
    {
        events.reserve(PendingRoom);
        slots.reserve(PendingRoom);
        freeSlots.reserve(PendingRoom);
    }

    Engine::Ref<Scheduler> instance;
    std::vector<Entry> events;   // scheduling order
    std::vector<Action> slots;
    std::vector<std::uint32_t> freeSlots;
    std::uint64_t nextId = 1;

    std::uint32_t TakeSlot(Action action)
    {
        if (freeSlots.empty()) {
            slots.push_back(std::move(action));
            freeSlots.reserve(slots.capacity());   // every slot may be free at once
            return static_cast<std::uint32_t>(slots.size() - 1);
        }
        const std::uint32_t slot = freeSlots.back();
        freeSlots.pop_back();
        slots[slot] = std::move(action);
        return slot;
    }
    void FreeSlot(std::uint32_t slot)
    {
        slots[slot].Reset();
        freeSlots.push_back(slot);
    }
    void Clear()
    {
        events.clear();
        slots.clear();
        freeSlots.clear();
    }
};

State& S()
{
    static State* state = new State();   // never destroyed: see EventHandler
    return *state;
}

double GameTime()
{
    Engine::World* world = Engine::World::TryCurrent();
    return world ? world->GetTime().time : 0.0;
}

// Ids grow with every Schedule and the list keeps scheduling order, so it is sorted by id.
std::ptrdiff_t IndexOf(std::uint64_t id)
{
    const auto& events = S().events;
    const auto it = std::lower_bound(events.begin(), events.end(), id,
                                     [](const Entry& e, std::uint64_t value) { return e.id < value; });
    return it != events.end() && it->id == id ? it - events.begin() : -1;
}

std::string DescribeTarget(Engine::Handle handle)
{
    if (handle.IsNull()) {
        return "null";
    }
    Engine::Object* object = Engine::HandleTable::Resolve(handle);
    if (!object) {
        return "(destroyed object)";
    }
    auto* component = dynamic_cast<Engine::Component*>(object);
    std::string_view type = component ? "Component" : "Object";
    if (const Engine::TypeInfo* info = Engine::TypeRegistry::Get().TypeOf(*object)) {
        type = info->GetName();
    }
    if (component) {
        return std::string(component->GetSceneObject().GetName()) + " (" + std::string(type) + ")";
    }
    if (auto* sceneObject = dynamic_cast<Engine::SceneObject*>(object)) {
        return sceneObject->GetName();
    }
    return std::string(type);
}

void LogNotPending(const ActionInfo& info)
{
    std::string message = "[Corekit.Scheduler] You are trying to remove a scheduled event, \n"
                          " but there is no such scheduled event (already removed? forgot to make it null?).\n"
                          " Invocation actions of the scheduled event:";
    if (info.method) {
        message += "\n ";
        message += DescribeTarget(info.target);
        message += " - ";
        message += info.method();
    } else {
        message += "\n no invocation actions.";
    }
    Engine::Log::Error("{}", message);
}

bool RemoveById(std::uint64_t id, const ActionInfo& info)
{
    const std::ptrdiff_t index = id ? IndexOf(id) : -1;
    if (index < 0) {
        LogNotPending(info);
        return false;
    }
    State& s = S();
    s.FreeSlot(s.events[static_cast<std::size_t>(index)].slot);
    s.events.erase(s.events.begin() + index);
    return true;
}

// Runs the event at `index`, then removes it. The callable is moved out of its slot first: the
// callback may schedule more and so grow the slots. If it throws, the callable goes back and
// the event stays pending.
void InvokeAt(std::size_t index)
{
    State& s = S();
    const Entry entry = s.events[index];
    Action action = std::move(s.slots[entry.slot]);
    struct Restore {
        const Entry& entry;
        Action* action;
        ~Restore()
        {
            if (action && IndexOf(entry.id) >= 0) {
                S().slots[entry.slot] = std::move(*action);
            }
        }
    } restore{entry, &action};
    action();
    restore.action = nullptr;
    RemoveById(entry.id, action.Info());
}

} // namespace

// --- ScheduledEvent ------------------------------------------------------------------------------

bool ScheduledEvent::IsPending() const { return m_id != 0 && IndexOf(m_id) >= 0; }

float ScheduledEvent::GetRemainingTime() const
{
    const double now = GameTime();
    return now > m_endTime ? 0.0f : static_cast<float>(m_endTime - now);
}

float ScheduledEvent::GetProgress() const
{
    if (m_delay == 0.0f) {
        return 1.0f;
    }
    return (m_delay - GetRemainingTime()) / m_delay;
}

void ScheduledEvent::Cancel() const { Scheduler::Cancel(*this); }

// --- Scheduler -------------------------------------------------------------------------------------

Scheduler* Scheduler::Instance()
{
    State& s = S();
    if (Scheduler* scheduler = s.instance.Get()) {
        return scheduler;
    }
    Engine::World* world = Engine::World::TryCurrent();
    if (!world) {
        return nullptr;
    }
    Engine::SceneObject& object = world->CreateObject("[Corekit] Scheduler");
    Scheduler& scheduler = object.AddComponent<Scheduler>();
    world->KeepAcrossSceneLoads(object);
    s.instance = &scheduler;
    return &scheduler;
}

ScheduledEvent Scheduler::Schedule(float delay, Action callback)
{
    if (!Instance() || !callback) {
        return {};
    }
    if (delay == 0.0f) {
        callback();
        return {};
    }
    State& s = S();
    ScheduledEvent handle;
    handle.m_id = s.nextId++;
    handle.m_delay = delay;
    handle.m_endTime = GameTime() + static_cast<double>(delay);
    handle.m_info = callback.Info();
    s.events.push_back(Entry{handle.m_id, handle.m_endTime, s.TakeSlot(std::move(callback))});
    return handle;
}

void Scheduler::Cancel(const ScheduledEvent& event)
{
    if (event.IsNull()) {
        return;
    }
    Remove(event);
}

void Scheduler::Remove(const ScheduledEvent& event) { RemoveById(event.m_id, event.m_info); }

void Scheduler::Clear()
{
    State& s = S();
    s.Clear();
    if (Scheduler* scheduler = s.instance.Get()) {
        // At the end of the frame: Clear may be called from inside the pass.
        Engine::World::Current().Destroy(scheduler->GetSceneObject());
    }
    s.instance.Reset();
}

void Scheduler::DomainReset()
{
    State& s = S();
    s.Clear();
    s.instance.Reset();
}

int Scheduler::ScheduledEventsCount() { return static_cast<int>(S().events.size()); }

void Scheduler::RunPass()
{
    auto& events = S().events;
    const double now = GameTime();
    std::ptrdiff_t n = static_cast<std::ptrdiff_t>(events.size());
    std::ptrdiff_t i = 0;
    // Also bounded by the live size, in case a callback cleared the list.
    while (i < n && i < static_cast<std::ptrdiff_t>(events.size())) {
        if (events[static_cast<std::size_t>(i)].endTime > now) {
            ++i;
            continue;
        }
        const auto before = static_cast<std::ptrdiff_t>(events.size());
        InvokeAt(static_cast<std::size_t>(i));
        const std::ptrdiff_t left = before - static_cast<std::ptrdiff_t>(events.size());
        n -= left;
        i = std::max<std::ptrdiff_t>(i - left + 1, 0);
    }
}

void Scheduler::OnUpdate()
{
    // A scheduler that was cleared (and awaits destruction) or a stray second one stays idle.
    if (S().instance.Get() == this) {
        RunPass();
    }
}

} // namespace Corekit
