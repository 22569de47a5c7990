#include "src/core/EventHandler.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace Corekit {

namespace Detail {

struct ListenerList {
    std::vector<ListenerRecord> records;   // oldest first
    std::size_t live = 0;                  // records not marked removed
    std::uint32_t raising = 0;             // raises of this list in progress (nested ones count)
    bool hasHoles = false;                 // records marked removed, to sweep when raising ends
};

} // namespace Detail

namespace {

using Detail::ListenerList;
using Detail::ListenerRecord;

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using NameTable = std::unordered_map<std::string, ListenerList, NameHash, std::equal_to<>>;
using ScopeTable = std::unordered_map<std::uint64_t, NameTable>;

// Room made up front: the bus's tables and spare lists grow only past these, so the round-to-round
// traffic of a match (items equipped and put away, abilities listening while they run) stays
// within what the first round made.
constexpr std::size_t NameCapacity = 48;       // characters of a name kept by a new entry
constexpr std::size_t RecordRoom = 4;          // listeners of a new entry before it grows
constexpr std::size_t TableRoom = 256;         // names of the global table, scopes, spare entries
constexpr std::size_t ScopeTableRoom = 16;     // names of one scope's table
struct Tables {
    Tables()
    {
        global.reserve(TableRoom);
        scoped.reserve(TableRoom);
        spareNames.reserve(TableRoom);
        spareScopes.reserve(TableRoom);
    }

    // Spare entries are made in scratch tables (under distinct keys) and taken out of them.
    void MakeSpares(std::size_t names, std::size_t scopes)
    {
        NameTable madeNames;
        for (std::size_t i = spareNames.size(); i < names; ++i) {
            auto it = madeNames.emplace(NewKey(std::to_string(i)), ListenerList{}).first;
            it->second.records.reserve(RecordRoom);
        }
        while (!madeNames.empty()) {
            spareNames.push_back(madeNames.extract(madeNames.begin()));
            spareNames.back().key().clear();
        }
        ScopeTable madeScopes;
        for (std::uint64_t i = spareScopes.size(); i < scopes; ++i) {
            madeScopes[i].reserve(ScopeTableRoom);
        }
        while (!madeScopes.empty()) {
            spareScopes.push_back(madeScopes.extract(madeScopes.begin()));
        }
    }

    // Any name may reuse the entry later: its key holds a long one without growing.
    static std::string NewKey(std::string_view name)
    {
        std::string key;
        key.reserve(std::max(name.size(), NameCapacity));
        key.assign(name);
        return key;
    }

    NameTable global;
    ScopeTable scoped;
    // Entries that emptied, kept with their name's and records' capacity: objects subscribe and
    // leave again every round, and a new list or scope then costs no allocation.
    std::vector<NameTable::node_type> spareNames;
    std::vector<ScopeTable::node_type> spareScopes;
};

Tables& State()
{
    // Never destroyed: objects torn down during static destruction may still unsubscribe.
    static Tables* tables = new Tables();
    return *tables;
}

void Recycle(NameTable& table, NameTable::iterator it)
{
    NameTable::node_type node = table.extract(it);
    ListenerList& list = node.mapped();
    list.records.clear();
    list.live = 0;
    list.raising = 0;
    list.hasHoles = false;
    State().spareNames.push_back(std::move(node));
}

NameTable::iterator Emplace(NameTable& table, std::string_view name)
{
    std::vector<NameTable::node_type>& spare = State().spareNames;
    if (spare.empty()) {
        auto it = table.emplace(Tables::NewKey(name), ListenerList{}).first;
        it->second.records.reserve(RecordRoom);
        return it;
    }
    NameTable::node_type node = std::move(spare.back());
    spare.pop_back();
    node.key().assign(name);
    return table.insert(std::move(node)).position;
}

void RecycleScope(ScopeTable::iterator it)
{
    Tables& t = State();
    t.spareScopes.push_back(t.scoped.extract(it));
}

NameTable& ScopeTableFor(std::uint64_t key)
{
    Tables& t = State();
    auto it = t.scoped.find(key);
    if (it != t.scoped.end()) {
        return it->second;
    }
    if (t.spareScopes.empty()) {
        NameTable& table = t.scoped[key];
        table.reserve(ScopeTableRoom);
        return table;
    }
    ScopeTable::node_type node = std::move(t.spareScopes.back());
    t.spareScopes.pop_back();
    node.key() = key;
    return t.scoped.insert(std::move(node)).position->second;
}

ListenerList* FindIn(NameTable& table, std::string_view name)
{
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

NameTable* TableOf(const EventScope* scope)
{
    Tables& t = State();
    if (!scope) {
        return &t.global;
    }
    auto it = t.scoped.find(scope->Key());
    return it == t.scoped.end() ? nullptr : &it->second;
}

// A name stays in its table only while its list has live records, and a scope only while it has
// names. Lists being raised are kept until the raise ends.
void EraseIfEmpty(const EventScope* scope, std::string_view name)
{
    Tables& t = State();
    NameTable* table = TableOf(scope);
    if (!table) {
        return;
    }
    auto it = table->find(name);
    if (it != table->end() && it->second.live == 0 && it->second.raising == 0) {
        Recycle(*table, it);
    }
    if (scope && table->empty()) {
        RecycleScope(t.scoped.find(scope->Key()));
    }
}

void Sweep(ListenerList& list)
{
    if (list.hasHoles && list.raising == 0) {
        std::erase_if(list.records, [](const ListenerRecord& r) { return r.removed; });
        list.hasHoles = false;
    }
}

// Clears one table; lists being raised are emptied in place and removed when their raise ends.
void ClearTable(NameTable& table)
{
    for (auto it = table.begin(); it != table.end();) {
        ListenerList& list = it->second;
        if (list.raising == 0) {
            Recycle(table, it++);
            continue;
        }
        for (ListenerRecord& r : list.records) {
            r.removed = true;
        }
        list.live = 0;
        list.hasHoles = !list.records.empty();
        ++it;
    }
}

} // namespace

Engine::SceneObject* EventScope::Get() const
{
    return static_cast<Engine::SceneObject*>(Engine::HandleTable::Resolve(m_handle));
}

namespace Detail {

ListenerList* EventBus::Find(std::string_view name) { return FindIn(State().global, name); }

ListenerList* EventBus::Find(const EventScope& scope, std::string_view name)
{
    NameTable* table = TableOf(&scope);
    return table ? FindIn(*table, name) : nullptr;
}

void EventBus::Add(const EventScope* scope, std::string_view name, const ListenerRecord& record)
{
    NameTable& table = scope ? ScopeTableFor(scope->Key()) : State().global;
    auto it = table.find(name);
    if (it == table.end()) {
        it = Emplace(table, name);
    }
    it->second.records.push_back(record);
    ++it->second.live;
}

void EventBus::Remove(const EventScope* scope, std::string_view name, const void* signature, const DelegateData& callback)
{
    NameTable* table = TableOf(scope);
    ListenerList* list = table ? FindIn(*table, name) : nullptr;
    if (!list) {
        return;
    }
    // The oldest matching record goes.
    for (auto it = list->records.begin(); it != list->records.end(); ++it) {
        if (it->removed || it->signature != signature || !(it->callback == callback)) {
            continue;
        }
        if (list->raising > 0) {
            it->removed = true;
            list->hasHoles = true;
        } else {
            list->records.erase(it);
        }
        --list->live;
        break;
    }
    EraseIfEmpty(scope, name);
}

std::size_t EventBus::RecordCount(const ListenerList& list) { return list.records.size(); }

ListenerRecord* EventBus::RecordAt(ListenerList& list, std::size_t position) { return &list.records[position]; }

void EventBus::BeginRaise(ListenerList& list) { ++list.raising; }

void EventBus::EndRaise(ListenerList& list, const EventScope* scope, std::string_view name)
{
    --list.raising;
    if (list.raising > 0) {
        return;
    }
    Sweep(list);
    if (list.live == 0) {
        EraseIfEmpty(scope, name);   // may destroy `list`
    }
}

void EventBus::DropExpired(ListenerList& list, std::size_t position, std::string_view name)
{
    ListenerRecord& record = list.records[position];
    const std::string_view method = record.callback.name ? record.callback.name() : std::string_view{};
    record.removed = true;
    list.hasHoles = true;
    --list.live;
    Engine::Log::Warning("[Corekit.EventHandler] A listener of \"{}\" ({}) was destroyed without unsubscribing; "
                         "it has been dropped.",
                         name, method);
}

void EventBus::Notify(std::string_view name, const EventScope* scope, std::span<const EventArg> args)
{
    if (RaiseObserver o = observer) {
        o(RaiseRecord{name, scope ? scope->Get() : nullptr, args}, observerUser);
    }
}

} // namespace Detail

void EventHandler::Clear()
{
    Tables& t = State();
    ClearTable(t.global);
    for (auto it = t.scoped.begin(); it != t.scoped.end();) {
        ClearTable(it->second);
        if (it->second.empty()) {
            RecycleScope(it++);
        } else {
            ++it;
        }
    }
}

void EventHandler::DomainReset() { Clear(); }

void EventHandler::ReserveSpare(std::size_t names, std::size_t scopes)
{
    Tables& t = State();
    t.MakeSpares(names, scopes);
    // The scopes in use get room for new names too: a table that outgrows its buckets rehashes.
    t.global.reserve(t.global.size() + ScopeTableRoom);
    for (auto& [key, table] : t.scoped) {
        table.reserve(table.size() + ScopeTableRoom);
    }
}

std::size_t EventHandler::ListenerCount(std::string_view name)
{
    const ListenerList* list = Detail::EventBus::Find(name);
    return list ? list->live : 0;
}

std::size_t EventHandler::ListenerCount(const EventScope& scope, std::string_view name)
{
    const ListenerList* list = Detail::EventBus::Find(scope, name);
    return list ? list->live : 0;
}

bool EventHandler::HasEvent(std::string_view name) { return Detail::EventBus::Find(name) != nullptr; }

bool EventHandler::HasScope(const EventScope& scope) { return State().scoped.count(scope.Key()) != 0; }

std::size_t EventHandler::ScopeCount() { return State().scoped.size(); }

void EventHandler::SetRaiseObserver(RaiseObserver observer, void* user)
{
    Detail::EventBus::observer = observer;
    Detail::EventBus::observerUser = observer ? user : nullptr;
}

} // namespace Corekit
