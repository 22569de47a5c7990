#pragma once
// TypeName<T>() and ValueName<V>(): qualified C++ names made at compile time from the compiler's
// own function signature, for log texts and traces ("Controller::Camera::CameraController",
// "&Game::RoundMode::StartRound"). No RTTI, no demangling, no allocation; the views point into
// static storage and stay valid for the life of the program.
//
//   std::string name = "[S] " + std::string(Engine::TypeName<Camera>());
#include <string_view>

namespace Engine {

namespace Detail {

// GCC:   "... Engine::Detail::RawName() [with T = Foo::Bar; std::string_view = ...]"
// Clang: "... Engine::Detail::RawName() [T = Foo::Bar]"
constexpr std::string_view ExtractName(std::string_view pretty, std::string_view marker)
{
    const std::size_t start = pretty.find(marker);
    if (start == std::string_view::npos) {
        return pretty;
    }
    pretty.remove_prefix(start + marker.size());
    // Template arguments may themselves hold ';' or ']' only inside brackets we do not expect in
    // the names we print; stop at the first one at nesting level zero.
    int depth = 0;
    for (std::size_t i = 0; i < pretty.size(); ++i) {
        const char c = pretty[i];
        if (c == '<' || c == '(' || c == '{') {
            ++depth;
        } else if (c == '>' || c == ')' || c == '}') {
            --depth;
        } else if (depth == 0 && (c == ';' || c == ']')) {
            return pretty.substr(0, i);
        }
    }
    return pretty;
}

template <typename T>
constexpr std::string_view RawTypeName()
{
    return ExtractName(__PRETTY_FUNCTION__, "T = ");
}

template <auto V>
constexpr std::string_view RawValueName()
{
    return ExtractName(__PRETTY_FUNCTION__, "V = ");
}

} // namespace Detail

template <typename T>
constexpr std::string_view TypeName()
{
    return Detail::RawTypeName<T>();
}

// The spelling of a constant template argument, such as a member-function pointer.
template <auto V>
constexpr std::string_view ValueName()
{
    return Detail::RawValueName<V>();
}

} // namespace Engine
