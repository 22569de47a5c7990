/*
 * Supplies a fixed label for callbacks that have no method name.
 */
#include "src/core/Delegate.h"

namespace Corekit::Detail {

std::string_view UnnamedFunction() { return "(function)"; }

} // namespace Corekit::Detail
