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
Object* Resolve(Handle handle);   // null when released or never allocated
std::size_t LiveCount();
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
