#pragma once
// Values quoted in error lines. Authored text can be any size (a 50 MB key is still valid JSON),
// and one bad value must not flood stderr and the log: a long value is cut after a few hundred
// characters, with an ellipsis and its full length.
//
//   Quoted("Rifle")          -> 'Rifle'
//   Quoted(fiftyMegabytes)   -> 'aaaa…' (52428800 characters)
//
// Control characters are escaped, so that a quoted value never breaks its line.
#include <cstddef>
#include <string>
#include <string_view>

namespace Engine {

constexpr std::size_t QuotedValueLimit = 200;   // bytes of the value kept before the ellipsis

std::string Quoted(std::string_view value);

// The same cut without the quotes and the length, for tokens of a JSON pointer.
std::string Abbreviated(std::string_view value);

} // namespace Engine
