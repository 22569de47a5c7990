/*
 * Checks the names a touch layout binds against the input map and describes the layout's types to
 * the type registry. Registration attaches Validate to TouchLayout, while the joystick, look area
 * and button are registered as plain types that the layout holds as fields.
 */
#include "engine/input/TouchLayout.h"

#include "engine/data/TypeRegistry.h"
#include "engine/input/InputMap.h"

namespace Engine {

// Reports through problems and keeps going, so one run can list several bad names. The flag passed
// to CheckBoundName selects axes (true) or buttons (false).
void TouchLayout::Validate(AssetStore& store, std::vector<std::string>& problems) const
{
    CheckBoundName(store, true, m_Joystick.m_HorizontalAxis, "/m_Joystick/m_HorizontalAxis", problems);
    CheckBoundName(store, true, m_Joystick.m_VerticalAxis, "/m_Joystick/m_VerticalAxis", problems);
    CheckBoundName(store, true, m_Look.m_HorizontalAxis, "/m_Look/m_HorizontalAxis", problems);
    CheckBoundName(store, true, m_Look.m_VerticalAxis, "/m_Look/m_VerticalAxis", problems);
    for (std::size_t i = 0; i < m_Buttons.size(); ++i) {
        // The index makes the path point at one entry: the third button gives
        // "/m_Buttons/2/m_Name".
        CheckBoundName(store, false, m_Buttons[i].m_Name, "/m_Buttons/" + std::to_string(i) + "/m_Name", problems);
    }
}

void RegisterTouchLayoutTypes(TypeRegistry& r)
{
    // These strings are the keys used in the JSON asset, so renaming one affects existing layouts.
    r.Plain<TouchJoystick>("TouchJoystick")
        .Field("m_HorizontalAxis", &TouchJoystick::m_HorizontalAxis)
        .Field("m_VerticalAxis", &TouchJoystick::m_VerticalAxis)
        .Field("m_Area", &TouchJoystick::m_Area)
        .Field("m_Radius", &TouchJoystick::m_Radius)
        .Field("m_DeadZone", &TouchJoystick::m_DeadZone);
    r.Plain<TouchLook>("TouchLook")
        .Field("m_HorizontalAxis", &TouchLook::m_HorizontalAxis)
        .Field("m_VerticalAxis", &TouchLook::m_VerticalAxis)
        .Field("m_Area", &TouchLook::m_Area)
        .Field("m_Sensitivity", &TouchLook::m_Sensitivity);
    r.Plain<TouchButton>("TouchButton")
        .Field("m_Name", &TouchButton::m_Name)
        .Field("m_Rect", &TouchButton::m_Rect);
    r.Asset<TouchLayout>("TouchLayout")
        .Check<&TouchLayout::Validate>()
        .Field("m_Joystick", &TouchLayout::m_Joystick)
        .Field("m_Look", &TouchLayout::m_Look)
        .Field("m_Buttons", &TouchLayout::m_Buttons);
}

} // namespace Engine
