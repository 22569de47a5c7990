#include "src/core/MinMax.h"

#include "src/core/Random.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Controller::Utils {

float FloatMinMax::GetRandom() const { return Corekit::Random::RangeFloat(min, max); }

int IntMinMax::GetRandom() const
{
    const int lo = std::min(min, max);
    const int hi = std::max(min, max);
    if (hi < std::numeric_limits<int>::max()) {
        return Corekit::Random::RangeInt(lo, hi + 1);
    }
    if (lo == std::numeric_limits<int>::min()) {
        return static_cast<int>(static_cast<std::uint32_t>(Corekit::Random::NextUInt64()));   // every int
    }
    // hi + 1 would overflow: draw over [lo - 1, hi) and shift up by one.
    return Corekit::Random::RangeInt(lo - 1, hi) + 1;
}

} // namespace Controller::Utils
