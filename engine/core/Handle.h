#pragma once
// Handles that survive their objects.
//
// Every engine object (scene objects and components) owns a slot in a process-wide table. A
// `Ref<T>` stores the slot index and its generation; once the object is destroyed the slot's
// generation moves on and every Ref to it reads as null. "Does it still exist?" is therefore one
// comparison, and a Ref never dangles.
//
//   Ref<Health> target = character->GetComponent<Health>();
//   if (Health* h = target.Get()) { ... }      // null once the character is destroyed
//
// Slots live in fixed chunks that never move, so lookups need no lock; allocation and release
// take a mutex because the loading thread creates objects too.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Engine {

class Object;

struct Handle {
    std::uint32_t index = 0;      // 0 is the null slot
    std::uint32_t generation = 0;

    bool IsNull() const { return index == 0; }
    friend bool operator==(const Handle&, const Handle&) = default;
};

namespace HandleTable {
Handle Allocate(Object* object);
void Release(Handle handle);
std::size_t LiveCount();

// The table's storage, here so that Resolve (thousands of calls a frame) inlines. The chunk
// pointers are constant-initialised and trivially destructible: objects may outlive static
// teardown and still resolve.
namespace Detail {
inline constexpr std::uint32_t ChunkBits = 12;
inline constexpr std::uint32_t ChunkSize = 1u << ChunkBits;
inline constexpr std::uint32_t MaxChunks = 4096;   // 16M live objects

struct Slot {
    std::atomic<Object*> object{nullptr};
    std::atomic<std::uint32_t> generation{1};
};

extern std::atomic<Slot*> chunks[MaxChunks];
} // namespace Detail

// Null when released or never allocated. No lock: chunks never move once made.
inline Object* Resolve(Handle handle)
{
    const std::uint32_t chunkIndex = handle.index >> Detail::ChunkBits;
    if (handle.IsNull() || chunkIndex >= Detail::MaxChunks) {
        return nullptr;
    }
    const Detail::Slot* chunk = Detail::chunks[chunkIndex].load(std::memory_order_acquire);
    if (!chunk) {
        return nullptr;
    }
    const Detail::Slot& slot = chunk[handle.index & (Detail::ChunkSize - 1)];
    if (slot.generation.load(std::memory_order_acquire) != handle.generation) {
        return nullptr;
    }
    return slot.object.load(std::memory_order_acquire);
}
} // namespace HandleTable

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object);   // defined in Object.h (needs the complete Object)
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : m_handle(other.GetHandle()) {}

    T* Get() const;   // defined in Object.h
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    Handle GetHandle() const { return m_handle; }
    static Ref FromHandle(Handle h) { Ref r; r.m_handle = h; return r; }
    void Reset() { m_handle = {}; }

    // Two refs are equal when they name the same slot generation (both null counts as equal).
    friend bool operator==(const Ref& a, const Ref& b)
    {
        return a.Get() == b.Get();
    }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    Handle m_handle;
};

} // namespace Engine
