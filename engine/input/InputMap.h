#pragma once
// InputMap: the named axes and buttons of the keyboard, mouse and gamepad (a data asset,
// assets/Input/InputMap.json).
//
//   {"type": "InputMap",
//    "m_Axes": [{"m_Name": "Horizontal", "m_PositiveKeys": ["D", "Right"], "m_NegativeKeys": ["A", "Left"],
//                "m_GamepadAxis": "LeftX"},
//               {"m_Name": "Mouse X", "m_MouseAxis": "X", "m_MouseSensitivity": 0.1,
//                "m_GamepadAxis": "RightX", "m_GamepadRate": 120}],
//    "m_Buttons": [{"m_Name": "Jump", "m_Keys": ["Space"], "m_GamepadButtons": ["A"]}]}
//
// Keys are SDL scancode names ("W", "Space", "Left Shift", "Return"): physical positions, so the
// layout of the keyboard does not move them. A key name SDL does not know is reported once when
// the map is put to use and ignored.
//
// An axis reads the strongest of its keys (+1 / -1) and its gamepad axis (dead zone applied),
// plus the mouse movement of the frame times the sensitivity (mouse Y is positive upwards). With
// m_GamepadRate > 0 the stick becomes a per-frame delta like the mouse: stick x rate x seconds.
#include "engine/data/DataAsset.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AssetStore;
class TypeRegistry;

// Where the game reads its input map (and where other input data looks up the names it binds).
inline constexpr const char* DefaultInputMapPath = "Input/InputMap";

enum class MouseAxis { None, X, Y, Wheel };
enum class MouseButton { None, Left, Middle, Right, Back, Forward };
// Positions of an Xbox-style pad, as SDL's game controller API names them.
enum class GamepadAxis { None, LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
enum class GamepadButton {
    None, A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight,
};

struct InputAxis : Reflected {
    std::string m_Name;
    std::vector<std::string> m_PositiveKeys;
    std::vector<std::string> m_NegativeKeys;
    GamepadAxis m_GamepadAxis = GamepadAxis::None;
    bool m_InvertGamepad = false;     // SDL's stick Y grows downwards
    float m_DeadZone = 0.2f;          // of the stick's travel
    float m_GamepadRate = 0.0f;       // > 0: per-frame delta of stick x rate x seconds
    MouseAxis m_MouseAxis = MouseAxis::None;
    float m_MouseSensitivity = 0.1f;  // axis units per pixel (per wheel step)
};

struct InputButton : Reflected {
    std::string m_Name;
    std::vector<std::string> m_Keys;
    std::vector<MouseButton> m_MouseButtons;
    std::vector<GamepadButton> m_GamepadButtons;
    GamepadAxis m_GamepadAxis = GamepadAxis::None;   // a trigger: held past half way
};

class InputMap : public DataAsset {
public:
    std::vector<InputAxis> m_Axes;
    std::vector<InputButton> m_Buttons;

    bool DefinesAxis(std::string_view name) const;
    bool DefinesButton(std::string_view name) const;
    // Key names SDL does not know (the game would ignore them).
    void Validate(std::vector<std::string>& problems) const;
};

// A binding of other input data (the touch layout) to a name the input map does not define.
// `field` is where the name is written ("/m_Look/m_HorizontalAxis"); nothing when there is no map.
void CheckBoundName(AssetStore& store, bool axis, std::string_view name, std::string_view field,
                    std::vector<std::string>& problems);

// Registers the enums, InputAxis, InputButton and InputMap.
void RegisterInputMapTypes(TypeRegistry& registry);

} // namespace Engine
