#pragma once
// EventArg: one argument of a raised event in a form a tracer can write out (see
// EventHandler::SetRaiseObserver). Built only while an observer is set.
//
//   void Trace(const Corekit::RaiseRecord& raise, void*) {
//       std::string json;
//       Corekit::AppendJson(raise.args, json);     // [true, 3, {"object": "Bot 2", "id": 41, ...}]
//   }
//
// Conversions: bool; integers; floating point; enums (registered ones by name); strings;
// Vec2/Vec3; pointers and references to engine objects (name, type and instance id); null
// pointers (JSON null). Anything else is "opaque": its type name, and the fields a
// specialisation of EventArgTraits chooses to write:
//
//   template <> struct Corekit::EventArgTraits<DamageData> {
//       static Corekit::EventArg Make(const DamageData& d) {
//           return Corekit::OpaqueArg{"DamageData", &d, [](const void* p, std::string& out) {
//               fmt::format_to(std::back_inserter(out), "{{\"amount\":{}}}", static_cast<const DamageData*>(p)->Amount);
//           }};
//       }
//   };
#include "engine/platform/JsonText.h"
#include "engine/core/Object.h"
#include "engine/math/Types.h"
#include "src/core/TypeName.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>

namespace Corekit {

struct ObjectArg {
    std::string_view name;   // the scene object's name
    std::string_view type;   // registered type name, else the C++ name
    std::int32_t instanceId = 0;
};

struct EnumArg {
    std::string_view type;
    std::int64_t value = 0;
    std::string_view name;   // empty when the enum or the value is not registered
};

struct OpaqueArg {
    std::string_view type;
    const void* value = nullptr;
    // Appends one JSON value for `value`; null writes {"type": type}.
    void (*appendJson)(const void* value, std::string& out) = nullptr;
};

using EventArg = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string_view, Engine::Vec2,
                              Engine::Vec3, EnumArg, ObjectArg, OpaqueArg>;

namespace Detail {
ObjectArg MakeObjectArg(const Engine::Object& object, std::string_view staticType);
std::string_view EnumValueName(std::type_index type, long long value);
std::string_view RegisteredTypeName(std::type_index type);
} // namespace Detail

// Specialise for a game type to control what a trace shows of it.
template <typename T>
struct EventArgTraits {
    static EventArg Make(const T& value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            return value;
        } else if constexpr (std::is_enum_v<T>) {
            const auto v = static_cast<long long>(value);
            return EnumArg{TypeName<T>(), v, Detail::EnumValueName(std::type_index(typeid(T)), v)};
        } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
            return static_cast<std::int64_t>(value);
        } else if constexpr (std::is_integral_v<T>) {
            return static_cast<std::uint64_t>(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<double>(value);
        } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
            return std::string_view(value);
        } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
            return value ? EventArg(std::string_view(value)) : EventArg();
        } else if constexpr (std::is_same_v<T, Engine::Vec2> || std::is_same_v<T, Engine::Vec3>) {
            return value;
        } else if constexpr (std::is_pointer_v<T>) {
            using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
            if (!value) {
                return std::monostate{};
            }
            if constexpr (std::is_base_of_v<Engine::Object, Pointee>) {
                return Detail::MakeObjectArg(*value, TypeName<Pointee>());
            } else if constexpr (std::is_polymorphic_v<Pointee>) {
                // Interfaces (look sources, reloadables) are usually implemented by components.
                if (const auto* object = dynamic_cast<const Engine::Object*>(value)) {
                    return Detail::MakeObjectArg(*object, TypeName<Pointee>());
                }
                // Plain polymorphic records (abilities) show their registered type when they have one.
                const std::string_view registered = Detail::RegisteredTypeName(std::type_index(typeid(*value)));
                return OpaqueArg{registered.empty() ? TypeName<Pointee>() : registered, value, nullptr};
            } else {
                return OpaqueArg{TypeName<Pointee>(), value, nullptr};
            }
        } else if constexpr (std::is_base_of_v<Engine::Object, T>) {
            return Detail::MakeObjectArg(value, TypeName<T>());
        } else {
            return OpaqueArg{TypeName<T>(), &value, nullptr};
        }
    }
};

// Appends the argument (or the list, as a JSON array) to `out`.
void AppendJson(const EventArg& arg, std::string& out);
void AppendJson(std::span<const EventArg> args, std::string& out);
// Appends `text` as a quoted, escaped JSON string.
using Engine::AppendJsonString;

} // namespace Corekit
