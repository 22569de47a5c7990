#pragma once
// The process's heap allocations so far, counted by this library's operator new (linked into the
// benchmarks and the game, for the developer overlay). Under AddressSanitizer the sanitizer
// keeps operator new and the count stays 0.
#include <cstdint>

namespace AllocCounter {
std::uint64_t Count();
}
