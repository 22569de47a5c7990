#pragma once
// Counts the process's heap allocations (operator new) for the developer overlay's
// "allocations per frame". One relaxed atomic increment per allocation.
#include <cstdint>

namespace App::AllocationCounter {
std::uint64_t Count();
}
