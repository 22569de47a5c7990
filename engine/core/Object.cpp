/*
 * Pairs each object with a handle slot and an id from a process-wide atomic counter, returning the
 * slot on destruction.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace Engine {
namespace {
std::atomic<std::int32_t> g_nextInstanceId{1};
}

Object::Object() : m_instanceId(g_nextInstanceId.fetch_add(1, std::memory_order_relaxed))
{
    m_handle = HandleTable::Allocate(this);
}

Object::~Object() { ReleaseHandle(); }

void Object::ReleaseHandle()
{
    HandleTable::Release(m_handle);
    m_handle = {};
}

} // namespace Engine
