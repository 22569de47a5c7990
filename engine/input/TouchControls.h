#pragma once
// TouchControls: fingers on the screen turned into named axes and buttons (see TouchLayout):
// a floating joystick, a drag-to-look area and buttons, all at once (multi-touch). The input
// system feeds it the pointers the UI did not claim; the mouse's left button can be one of them.
//
//   controls.PointerDown(fingerId, {x, y});       // pixels from the top-left corner
//   controls.PointerMove(fingerId, {x, y});
//   controls.PointerUp(fingerId);
//   controls.Evaluate(frame);                     // once per frame: axes, button edges
//
// The HUD draws the stick from GetStickView().
#include "engine/input/InputFrame.h"
#include "engine/input/TouchLayout.h"
#include "engine/math/Types.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace Engine {

class TouchControls {
public:
    using PointerId = std::int64_t;
    static constexpr PointerId MousePointer = std::numeric_limits<PointerId>::min();
    static constexpr std::size_t MaxPointers = 10;

    // Copies the layout (null: the defaults, a stick and a look area without buttons), lets go
    // of every finger and lays `frame` out for its names.
    void SetLayout(const TouchLayout* layout, InputFrame& frame);
    void LayOut(InputFrame& frame);
    void SetScreenSize(Vec2 pixels);
    // The player's factor on the look area's sensitivity, and look inversion.
    void SetLookTuning(float sensitivity, bool invertY)
    {
        m_lookFactor = sensitivity;
        m_lookInvertY = invertY;
    }
    const TouchLayout& Layout() const { return m_layout; }
    Vec2 GetScreenSize() const { return m_screen; }

    // A finger landing on a button holds it; elsewhere in the stick's or the look's area it
    // drives that control if no other finger does. Other fingers are ignored until they lift.
    void PointerDown(PointerId id, Vec2 position);
    void PointerMove(PointerId id, Vec2 position);
    void PointerUp(PointerId id);
    void ReleaseAll();

    // Writes this frame's axes and buttons (press and release edges since the last call).
    void Evaluate(InputFrame& frame);

    struct StickView {
        bool active = false;
        Vec2 center{0.0f};     // pixels
        Vec2 knob{0.0f};       // pixels, within the radius
        float radius = 0.0f;   // pixels
    };
    StickView GetStickView() const;
    std::size_t PointerCount() const;

    // The stick's reading for a finger `offset` pixels from where it landed (y down, as on the
    // screen): y up, clamped to length 1, 0 inside the dead zone.
    static Vec2 StickValue(Vec2 offset, float radiusPixels, float deadZone);

private:
    enum class Role : std::uint8_t { None, Stick, Look, Button };
    struct Pointer {
        PointerId id = 0;
        Role role = Role::None;
        std::uint32_t button = 0;
        Vec2 last{0.0f};
    };
    struct ButtonState {
        std::uint32_t slot = 0;   // in the frame (buttons of one name share it)
        int fingers = 0;
        bool pressedSince = false;
    };
    struct SlotState {            // per button name
        bool held = false;
        bool pressedSince = false;
        bool wasHeld = false;
    };

    Pointer* Find(PointerId id);
    bool Inside(const Vec4& rect, Vec2 position) const;
    float RadiusPixels() const { return m_layout.m_Joystick.m_Radius * m_screen.y; }

    TouchLayout m_layout;
    Vec2 m_screen{1280.0f, 720.0f};
    std::array<Pointer, MaxPointers> m_pointers{};
    std::size_t m_pointerCount = 0;
    bool m_stickActive = false;
    Vec2 m_stickCenter{0.0f};
    Vec2 m_stickPosition{0.0f};
    Vec2 m_lookTravel{0.0f};   // pixels since the last frame
    float m_lookFactor = 1.0f;
    bool m_lookInvertY = false;
    std::vector<ButtonState> m_buttons;
    std::vector<SlotState> m_slots;
    int m_slotStickX = -1, m_slotStickY = -1, m_slotLookX = -1, m_slotLookY = -1;
};

} // namespace Engine
