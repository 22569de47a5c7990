/*
 * Hands out and takes back the slots that handles resolve through. Allocate and Release share a
 * mutex, a free list and a live count, while Resolve reads the chunks without locking, so what it
 * reads is published with release stores. Release advances the slot's generation, which makes old
 * handles read as null even after the slot is reused.
 */
#include "engine/core/Handle.h"

#include "engine/platform/Log.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine::HandleTable {

std::atomic<Detail::Slot*> Detail::chunks[Detail::MaxChunks]{};

namespace {

using Detail::ChunkBits;
using Detail::ChunkSize;
using Detail::MaxChunks;
using Detail::Slot;

// What only allocation and release touch, under the mutex; the chunks are Detail::chunks.
struct Table {
    std::mutex mutex;
    std::uint32_t nextFresh = 1;   // slot 0 stays null
    std::vector<std::uint32_t> freeList;
    std::size_t live = 0;

    // The high bits pick the chunk and the low 12 bits the slot: index 5000 is chunk 1, slot 904.
    Slot* SlotAt(std::uint32_t index) const
    {
        Slot* chunk = Detail::chunks[index >> ChunkBits].load(std::memory_order_acquire);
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
    // Released slots are reused first, latest first, so the table grows only when none is free.
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        const std::uint32_t chunk = t.nextFresh >> ChunkBits;
        if (chunk >= MaxChunks) {
            OutOfHandles(t.live);
        }
        index = t.nextFresh++;
        // A relaxed check is enough because chunks are only stored under this mutex; the release
        // store lets lock-free readers see initialised slots.
        if (!Detail::chunks[chunk].load(std::memory_order_relaxed)) {
            Detail::chunks[chunk].store(new Slot[ChunkSize], std::memory_order_release);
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
    // A generation mismatch means this handle was already released, so a second Release cannot put
    // the slot on the free list twice.
    if (!slot || slot->generation.load(std::memory_order_relaxed) != handle.generation) {
        return;
    }
    slot->object.store(nullptr, std::memory_order_release);
    std::uint32_t next = handle.generation + 1;
    // After 4294967295 the generation wraps to 1, skipping the 0 that a default Handle carries.
    if (next == 0) {
        next = 1;
    }
    slot->generation.store(next, std::memory_order_release);
    t.freeList.push_back(handle.index);
    --t.live;
}

std::size_t LiveCount()
{
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    return t.live;
}

} // namespace Engine::HandleTable
