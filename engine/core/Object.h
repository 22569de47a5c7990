#pragma once
// Base of scene objects and components: a handle slot (for Ref<T>) and a process-unique
// instance id. Objects are neither copyable nor movable: handles point at them.
#include "engine/core/Handle.h"
#include "engine/core/Reflected.h"

#include <cstdint>

namespace Engine {

class Object : public Reflected {
public:
    Object();
    ~Object() override;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle GetHandle() const { return m_handle; }
    // Unique among all objects this process ever created; never reused.
    std::int32_t GetInstanceId() const { return m_instanceId; }

protected:
    // Called by the destruction code: from now on every Ref to this object reads null.
    void ReleaseHandle();

private:
    Handle m_handle;
    std::int32_t m_instanceId;
};

template <typename T>
Ref<T>::Ref(T* object) : m_handle(object ? static_cast<const Object*>(object)->GetHandle() : Handle{})
{
}

template <typename T>
T* Ref<T>::Get() const
{
    return static_cast<T*>(HandleTable::Resolve(m_handle));
}

// Typed null check that works through any base: IsAlive(ref) reads better at call sites.
template <typename T>
bool IsAlive(const Ref<T>& ref)
{
    return ref.Get() != nullptr;
}

} // namespace Engine
