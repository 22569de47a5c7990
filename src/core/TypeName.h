#pragma once
// The game names the engine's compile-time type names Corekit::TypeName and Corekit::ValueName
// (see engine/core/TypeName.h).
#include "engine/core/TypeName.h"

namespace Corekit {

using Engine::TypeName;
using Engine::ValueName;

} // namespace Corekit
