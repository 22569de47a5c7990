#pragma once
// The game names the engine's delegates Corekit::Delegate and Corekit::Bind, as its event bus
// has always spelled them (see engine/core/Delegate.h).
#include "engine/core/Delegate.h"

namespace Corekit {

using Engine::Bind;
using Engine::Delegate;

namespace Detail {
using Engine::Detail::DelegateData;
using Engine::Detail::UnnamedFunction;
} // namespace Detail

} // namespace Corekit
