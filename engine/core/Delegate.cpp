/*
 * Supplies the fallback name for delegates built from a run-time function pointer.
 */
#include "engine/core/Delegate.h"

namespace Engine::Detail {

std::string_view UnnamedFunction() { return "(function)"; }

} // namespace Engine::Detail
