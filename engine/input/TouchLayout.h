#pragma once
// TouchLayout: the on-screen controls of a phone (a data asset, assets/Input/TouchLayout.json).
//
// Areas and rectangles are [x, y, width, height] in fractions of the screen, measured from its
// top-left corner, so one layout fits every aspect ratio. Lengths that should stay round (the
// joystick radius, the look sensitivity) are in fractions of the screen height.
//
//   {"type": "TouchLayout",
//    "m_Joystick": {"m_HorizontalAxis": "Horizontal", "m_VerticalAxis": "Vertical",
//                   "m_Area": [0, 0, 0.5, 1], "m_Radius": 0.12, "m_DeadZone": 0.15},
//    "m_Look": {"m_HorizontalAxis": "Mouse X", "m_VerticalAxis": "Mouse Y",
//               "m_Area": [0.5, 0, 0.5, 1], "m_Sensitivity": 180},
//    "m_Buttons": [{"m_Name": "Jump", "m_Rect": [0.88, 0.72, 0.08, 0.16]}]}
#include "engine/data/DataAsset.h"
#include "engine/math/Types.h"

#include <string>
#include <vector>

namespace Engine {

class AssetStore;
class TypeRegistry;

// A floating stick: it appears where a finger lands in its area and reads the finger's offset
// from there, as a fraction of the radius (y up), clamped to length 1; below the dead zone
// (a fraction of the radius) it reads 0.
struct TouchJoystick : Reflected {
    std::string m_HorizontalAxis = "Horizontal";
    std::string m_VerticalAxis = "Vertical";
    Vec4 m_Area{0.0f, 0.0f, 0.5f, 1.0f};
    float m_Radius = 0.12f;
    float m_DeadZone = 0.15f;
};

// Dragging a finger here turns the view: the axes read the frame's travel in screen heights
// times the sensitivity (y up), like mouse look.
struct TouchLook : Reflected {
    std::string m_HorizontalAxis = "Mouse X";
    std::string m_VerticalAxis = "Mouse Y";
    Vec4 m_Area{0.5f, 0.0f, 0.5f, 1.0f};
    float m_Sensitivity = 180.0f;
};

// Held while a finger that landed on it stays down (wherever it moves).
struct TouchButton : Reflected {
    std::string m_Name;
    Vec4 m_Rect{0.0f, 0.0f, 0.0f, 0.0f};
};

class TouchLayout : public DataAsset {
public:
    TouchJoystick m_Joystick;
    TouchLook m_Look;
    std::vector<TouchButton> m_Buttons;   // tested before the joystick and look areas

    // Every axis and button it names must be one the input map defines.
    void Validate(AssetStore& store, std::vector<std::string>& problems) const;
};

void RegisterTouchLayoutTypes(TypeRegistry& registry);

} // namespace Engine
