#pragma once
// Screen: size of the surface the game draws into, in pixels.
//
// The window keeps it current (resizes included); headless runs keep the phone-like default of
// 1280 x 600 so that UI layout and hit testing behave as on a device.
//
//   const float aspect = float(Screen::Width()) / float(Screen::Height());
//   Vec2 pixel = Screen::FromWindowPoint(event.button.x, event.button.y);   // y up, origin bottom-left
#include "engine/math/Types.h"

namespace Engine {

class Screen {
public:
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 600;

    static int Width();
    static int Height();
    // Drawable pixels per window coordinate (2 on a HiDPI display, 1 elsewhere).
    static float PointScale();

    // A window-coordinate point (SDL mouse events: origin top-left, y down) in screen pixels with
    // the origin at the bottom-left and y up, the space of cameras and the UI.
    static Vec2 FromWindowPoint(float x, float y);
    // A normalised touch position (0..1 across the window, y down) in screen pixels.
    static Vec2 FromNormalizedPoint(float x, float y);

    // Set by the window (or a test). Non-positive sizes are ignored.
    static void Set(int width, int height, float pointScale = 1.0f);
};

} // namespace Engine
