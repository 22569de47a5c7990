#pragma once
// The hash by which parameters, states and layers are addressed (Animator::StringToHash).
// 32-bit FNV-1a of the name's bytes: stable across runs and builds, usable at compile time.
#include <cstdint>
#include <string_view>

namespace Engine {

constexpr int AnimatorNameHash(std::string_view name)
{
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

} // namespace Engine
