#pragma once
// The process's heap allocations so far, counted by this module's replacement of the global
// operator new (the game's developer overlay and the benchmarks link it; the module is an object
// library so the replacement is always linked in). Under AddressSanitizer the sanitizer keeps
// operator new and the count stays 0.
#include <cstdint>

namespace AllocCounter {
std::uint64_t Count();
}
