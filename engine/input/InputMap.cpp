/*
 * Checks input maps and describes their types to the type registry. Validate and CheckBoundName
 * append messages to a list of problems rather than stopping at the first, so one pass can report
 * several. Validate is attached to the InputMap type in RegisterInputMapTypes, while
 * CheckBoundName looks up a caller's name in the map at DefaultInputMapPath. Key names go through
 * the same SDL lookup that InputBindings uses to resolve them.
 */
#include "engine/input/InputMap.h"

#include "engine/data/AssetStore.h"
#include "engine/data/Quoted.h"
#include "engine/data/TypeRegistry.h"

#include <SDL_keyboard.h>

#include <algorithm>

namespace Engine {

namespace {
// Works for both entry types because they share m_Name. The match is exact, case included, and an
// empty list gives false.
template <typename Entry>
bool Defines(const std::vector<Entry>& entries, std::string_view name)
{
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.m_Name == name; });
}

// The message starts with the path of the key: a bad second positive key of the first axis reports
// /m_Axes/0/m_PositiveKeys/1.
void CheckKeys(const std::vector<std::string>& keys, const std::string& field, std::vector<std::string>& problems)
{
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // A table lookup: SDL need not be initialised.
        if (SDL_GetScancodeFromName(keys[i].c_str()) == SDL_SCANCODE_UNKNOWN) {
            problems.push_back(field + "/" + std::to_string(i) + ": SDL knows no key " + Quoted(keys[i]));
        }
    }
}
} // namespace

bool InputMap::DefinesAxis(std::string_view name) const { return Defines(m_Axes, name); }
bool InputMap::DefinesButton(std::string_view name) const { return Defines(m_Buttons, name); }

// Repeated axis or button names are not reported; InputBindings merges them into one slot.
void InputMap::Validate(std::vector<std::string>& problems) const
{
    for (std::size_t i = 0; i < m_Axes.size(); ++i) {
        const std::string at = "/m_Axes/" + std::to_string(i);
        CheckKeys(m_Axes[i].m_PositiveKeys, at + "/m_PositiveKeys", problems);
        CheckKeys(m_Axes[i].m_NegativeKeys, at + "/m_NegativeKeys", problems);
    }
    for (std::size_t i = 0; i < m_Buttons.size(); ++i) {
        CheckKeys(m_Buttons[i].m_Keys, "/m_Buttons/" + std::to_string(i) + "/m_Keys", problems);
    }
}

// `field` leads the message so the reader can find the name. Axes and buttons are looked up apart:
// a name defined as a button is still a problem when asked for as an axis.
void CheckBoundName(AssetStore& store, bool axis, std::string_view name, std::string_view field,
                    std::vector<std::string>& problems)
{
    // Without a default map there is nothing to compare with, so no name is a problem.
    if (!store.Exists(DefaultInputMapPath)) {
        return;
    }
    const InputMap* map = store.Load<InputMap>(DefaultInputMapPath);
    // A null map adds no message here.
    if (map && !(axis ? map->DefinesAxis(name) : map->DefinesButton(name))) {
        problems.push_back(std::string(field) + ": " + DefaultInputMapPath + " defines no " + (axis ? "axis " : "button ") +
                           Quoted(name));
    }
}

void RegisterInputMapTypes(TypeRegistry& r)
{
    r.Enum<MouseAxis>("MouseAxis", {{"None", MouseAxis::None}, {"X", MouseAxis::X}, {"Y", MouseAxis::Y},
                                    {"Wheel", MouseAxis::Wheel}});
    r.Enum<MouseButton>("MouseButton", {{"None", MouseButton::None}, {"Left", MouseButton::Left},
                                        {"Middle", MouseButton::Middle}, {"Right", MouseButton::Right},
                                        {"Back", MouseButton::Back}, {"Forward", MouseButton::Forward}});
    // InputBindings subtracts one from these enum values to index the device state, so their
    // numbering matters there; the order of this list does not.
    r.Enum<GamepadAxis>("GamepadAxis", {{"None", GamepadAxis::None}, {"LeftX", GamepadAxis::LeftX},
                                        {"LeftY", GamepadAxis::LeftY}, {"RightX", GamepadAxis::RightX},
                                        {"RightY", GamepadAxis::RightY}, {"LeftTrigger", GamepadAxis::LeftTrigger},
                                        {"RightTrigger", GamepadAxis::RightTrigger}});
    r.Enum<GamepadButton>("GamepadButton",
                          {{"None", GamepadButton::None}, {"A", GamepadButton::A}, {"B", GamepadButton::B},
                           {"X", GamepadButton::X}, {"Y", GamepadButton::Y}, {"Back", GamepadButton::Back},
                           {"Guide", GamepadButton::Guide}, {"Start", GamepadButton::Start},
                           {"LeftStick", GamepadButton::LeftStick}, {"RightStick", GamepadButton::RightStick},
                           {"LeftShoulder", GamepadButton::LeftShoulder},
                           {"RightShoulder", GamepadButton::RightShoulder}, {"DPadUp", GamepadButton::DPadUp},
                           {"DPadDown", GamepadButton::DPadDown}, {"DPadLeft", GamepadButton::DPadLeft},
                           {"DPadRight", GamepadButton::DPadRight}});

    // The compiler checks the member pointers but not the strings, so a renamed member needs its
    // string changed by hand.
    r.Plain<InputAxis>("InputAxis")
        .Field("m_Name", &InputAxis::m_Name)
        .Field("m_PositiveKeys", &InputAxis::m_PositiveKeys)
        .Field("m_NegativeKeys", &InputAxis::m_NegativeKeys)
        .Field("m_GamepadAxis", &InputAxis::m_GamepadAxis)
        .Field("m_InvertGamepad", &InputAxis::m_InvertGamepad)
        .Field("m_DeadZone", &InputAxis::m_DeadZone)
        .Field("m_GamepadRate", &InputAxis::m_GamepadRate)
        .Field("m_MouseAxis", &InputAxis::m_MouseAxis)
        .Field("m_MouseSensitivity", &InputAxis::m_MouseSensitivity);
    r.Plain<InputButton>("InputButton")
        .Field("m_Name", &InputButton::m_Name)
        .Field("m_Keys", &InputButton::m_Keys)
        .Field("m_MouseButtons", &InputButton::m_MouseButtons)
        .Field("m_GamepadButtons", &InputButton::m_GamepadButtons)
        .Field("m_GamepadAxis", &InputButton::m_GamepadAxis);
    // Validate spells these field names out in its paths, so the two must change together.
    r.Asset<InputMap>("InputMap")
        .Check<&InputMap::Validate>()
        .Field("m_Axes", &InputMap::m_Axes)
        .Field("m_Buttons", &InputMap::m_Buttons);
}

} // namespace Engine
