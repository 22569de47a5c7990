/*
 * Forwards copy requests to a function pointer held in one atomic global, so installing and
 * copying may happen on different threads; until a pointer is stored, callers get a bare object
 * instead.
 */
#include "engine/core/HierarchyCopy.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Log.h"

#include <atomic>

namespace Engine {

namespace {
std::atomic<HierarchyCopyFn> g_copy{nullptr};
}

void InstallHierarchyCopy(HierarchyCopyFn copy)
{
    g_copy.store(copy, std::memory_order_release);
}

std::unique_ptr<SceneObject> CopyHierarchy(const SceneObject& original)
{
    if (HierarchyCopyFn copy = g_copy.load(std::memory_order_acquire)) {
        return copy(original);
    }
    Log::Error("cannot copy '{}': no type registry is up to copy its components", original.GetName());
    return std::make_unique<SceneObject>(original.GetName());
}

} // namespace Engine
