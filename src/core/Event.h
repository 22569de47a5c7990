#pragma once
// Event<Ts...>: the name of a bus event together with the argument types it carries.
//
//   inline constexpr Corekit::Event<DamageData> OnCharacterDeath{"OnCharacterDeath"};
//   EventHandler::Subscribe(character, OnCharacterDeath, Corekit::Bind<&Ragdoll::OnDeath>(this));
//   EventHandler::Execute(character, OnCharacterDeath, damage);
//
// Subscribing a listener of other argument types, or raising with values that do not convert to
// Ts, does not compile. The name is the same string a by-name raise or the trace uses; an Event
// does not convert to a string on its own, so a typed call can never fall back to the untyped one.
// Ts may be incomplete here: the tables that declare events only need forward declarations.
#include <string_view>
#include <type_traits>

namespace Corekit {

template <typename... Ts>
struct Event {
    static_assert(sizeof...(Ts) <= 6, "events carry at most six arguments");
    static_assert(((std::is_same_v<Ts, std::remove_cvref_t<Ts>> && !std::is_array_v<Ts>) && ...),
                  "Event<Ts...>: name the plain argument types (no const, no reference, no array)");

    constexpr explicit Event(std::string_view eventName) : name(eventName) {}

    std::string_view name;
};

} // namespace Corekit
