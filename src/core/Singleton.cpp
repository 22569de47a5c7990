/*
 * Keeps a list of reset functions, each entered once, and calls them in the order of registration.
 */
#include "src/core/Singleton.h"

#include <algorithm>
#include <vector>

namespace Corekit::Detail {

namespace {

struct Resets {
    std::mutex mutex;
    std::vector<void (*)()> functions;
};

Resets& GetResets()
{
    static Resets* resets = new Resets();
    return *resets;
}

} // namespace

void RegisterSingletonReset(void (*reset)())
{
    Resets& r = GetResets();
    std::lock_guard lock(r.mutex);
    if (std::find(r.functions.begin(), r.functions.end(), reset) == r.functions.end()) {
        r.functions.push_back(reset);
    }
}

void ResetSingletons()
{
    Resets& r = GetResets();
    std::vector<void (*)()> functions;
    {
        // Copied so that the resets run unlocked: the mutex is not re-entrant, and a reset may
        // itself register another singleton type.
        std::lock_guard lock(r.mutex);
        functions = r.functions;
    }
    for (void (*reset)() : functions) {
        reset();
    }
}

} // namespace Corekit::Detail
