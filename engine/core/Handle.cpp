#include "engine/core/Handle.h"

#include "engine/platform/Log.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine::HandleTable {
namespace {

constexpr std::uint32_t ChunkBits = 12;
constexpr std::uint32_t ChunkSize = 1u << ChunkBits;
constexpr std::uint32_t MaxChunks = 4096;   // 16M live objects

struct Slot {
    std::atomic<Object*> object{nullptr};
    std::atomic<std::uint32_t> generation{1};
};

struct Table {
    std::mutex mutex;
    std::array<std::atomic<Slot*>, MaxChunks> chunks{};
    std::uint32_t nextFresh = 1;   // slot 0 stays null
    std::vector<std::uint32_t> freeList;
    std::size_t live = 0;

    Slot* SlotAt(std::uint32_t index) const
    {
        Slot* chunk = chunks[index >> ChunkBits].load(std::memory_order_acquire);
        return chunk ? &chunk[index & (ChunkSize - 1)] : nullptr;
    }
};

Table& GetTable()
{
    static Table* table = new Table();   // never destroyed: objects may outlive static teardown
    return *table;
}

// Sixteen million live objects: a runaway spawner. Going on would write past the table.
[[noreturn, gnu::cold, gnu::noinline]] void OutOfHandles(std::size_t live)
{
    Log::Error("Out of object handles ({} live objects)", live);
    std::abort();
}

} // namespace

Handle Allocate(Object* object)
{
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    std::uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        const std::uint32_t chunk = t.nextFresh >> ChunkBits;
        if (chunk >= MaxChunks) {
            OutOfHandles(t.live);
        }
        index = t.nextFresh++;
        if (!t.chunks[chunk].load(std::memory_order_relaxed)) {
            t.chunks[chunk].store(new Slot[ChunkSize], std::memory_order_release);
        }
    }
    Slot* slot = t.SlotAt(index);
    slot->object.store(object, std::memory_order_release);
    ++t.live;
    return Handle{index, slot->generation.load(std::memory_order_relaxed)};
}

void Release(Handle handle)
{
    if (handle.IsNull()) {
        return;
    }
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    Slot* slot = t.SlotAt(handle.index);
    if (!slot || slot->generation.load(std::memory_order_relaxed) != handle.generation) {
        return;
    }
    slot->object.store(nullptr, std::memory_order_release);
    std::uint32_t next = handle.generation + 1;
    if (next == 0) {
        next = 1;
    }
    slot->generation.store(next, std::memory_order_release);
    t.freeList.push_back(handle.index);
    --t.live;
}

Object* Resolve(Handle handle)
{
    if (handle.IsNull() || (handle.index >> ChunkBits) >= MaxChunks) {
        return nullptr;
    }
    const Slot* slot = GetTable().SlotAt(handle.index);
    if (!slot || slot->generation.load(std::memory_order_acquire) != handle.generation) {
        return nullptr;
    }
    return slot->object.load(std::memory_order_acquire);
}

std::size_t LiveCount()
{
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    return t.live;
}

} // namespace Engine::HandleTable
