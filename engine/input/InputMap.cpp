#include "engine/input/InputMap.h"

#include "engine/data/TypeRegistry.h"

namespace Engine {

void RegisterInputMapTypes(TypeRegistry& r)
{
    r.Enum<MouseAxis>("MouseAxis", {{"None", MouseAxis::None}, {"X", MouseAxis::X}, {"Y", MouseAxis::Y},
                                    {"Wheel", MouseAxis::Wheel}});
    r.Enum<MouseButton>("MouseButton", {{"None", MouseButton::None}, {"Left", MouseButton::Left},
                                        {"Middle", MouseButton::Middle}, {"Right", MouseButton::Right},
                                        {"Back", MouseButton::Back}, {"Forward", MouseButton::Forward}});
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
    r.Asset<InputMap>("InputMap")
        .Field("m_Axes", &InputMap::m_Axes)
        .Field("m_Buttons", &InputMap::m_Buttons);
}

} // namespace Engine
