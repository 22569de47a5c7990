/*
 * Turns finger events into axis and button values. PointerDown gives a finger its role once, by
 * where it lands, and later moves and lifts act on that role alone. Between frames the events only
 * gather state: the stick's position, the look travel and the fingers on each button. Evaluate
 * turns that state into one frame's values and uses up what must not count twice. The slots found
 * by LayOut tie controls to the frame, so Evaluate needs a frame laid out for the current names.
 */
#include "engine/input/TouchControls.h"

#include <glm/geometric.hpp>

namespace Engine {

void TouchControls::SetLayout(const TouchLayout* layout, InputFrame& frame)
{
    // Must come first: tracked fingers hold indices into the old layout's buttons.
    ReleaseAll();
    const TouchLayout defaults;
    const TouchLayout& source = layout ? *layout : defaults;
    m_layout.m_Joystick = source.m_Joystick;
    m_layout.m_Look = source.m_Look;
    m_layout.m_Buttons = source.m_Buttons;
    LayOut(frame);
}

void TouchControls::LayOut(InputFrame& frame)
{
    std::vector<std::string> axes = {m_layout.m_Joystick.m_HorizontalAxis, m_layout.m_Joystick.m_VerticalAxis,
                                      m_layout.m_Look.m_HorizontalAxis, m_layout.m_Look.m_VerticalAxis};
    std::vector<std::string> buttons;
    for (const TouchButton& b : m_layout.m_Buttons) buttons.push_back(b.m_Name);
    frame.SetNames(axes, buttons);
    // Looked up after SetNames, since a slot is a position in the frame's new list. Controls with
    // the same name get the same slot.
    m_slotStickX = frame.FindAxis(axes[0]);
    m_slotStickY = frame.FindAxis(axes[1]);
    m_slotLookX = frame.FindAxis(axes[2]);
    m_slotLookY = frame.FindAxis(axes[3]);
    m_buttons.assign(m_layout.m_Buttons.size(), ButtonState{});
    m_slots.assign(frame.ButtonCount(), SlotState{});
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i].slot = static_cast<std::uint32_t>(frame.FindButton(m_layout.m_Buttons[i].m_Name));
    }
}

// Sizes that are not positive are ignored, because m_screen is a divisor in Inside and Evaluate.
void TouchControls::SetScreenSize(Vec2 pixels)
{
    if (pixels.x > 0.0f && pixels.y > 0.0f) m_screen = pixels;
}

TouchControls::Pointer* TouchControls::Find(PointerId id)
{
    for (std::size_t i = 0; i < m_pointerCount; ++i) {
        if (m_pointers[i].id == id) return &m_pointers[i];
    }
    return nullptr;
}

// The right and bottom edges are outside, so touching areas do not overlap: on a 1280 pixel wide
// screen x = 640 gives 0.5, which belongs to the default look area and not to the stick's.
bool TouchControls::Inside(const Vec4& rect, Vec2 position) const
{
    const Vec2 p = position / m_screen;
    return p.x >= rect.x && p.x < rect.x + rect.z && p.y >= rect.y && p.y < rect.y + rect.w;
}

void TouchControls::PointerDown(PointerId id, Vec2 position)
{
    // A finger beyond MaxPointers is not stored, so its later moves and lift find nothing.
    if (Find(id) || m_pointerCount == MaxPointers) return;
    Pointer p;
    p.id = id;
    p.last = position;
    // Where buttons overlap, the first in the layout wins.
    for (std::size_t i = 0; i < m_layout.m_Buttons.size(); ++i) {
        if (Inside(m_layout.m_Buttons[i].m_Rect, position)) {
            p.role = Role::Button;
            p.button = static_cast<std::uint32_t>(i);
            ++m_buttons[i].fingers;
            // Remembered until Evaluate, so a tap that starts and ends between two frames is not
            // lost.
            m_buttons[i].pressedSince = true;
            break;
        }
    }
    if (p.role == Role::None && !m_stickActive && Inside(m_layout.m_Joystick.m_Area, position)) {
        p.role = Role::Stick;
        m_stickActive = true;
        m_stickCenter = m_stickPosition = position;
    }
    if (p.role == Role::None && Inside(m_layout.m_Look.m_Area, position)) {
        bool lookTaken = false;
        for (std::size_t i = 0; i < m_pointerCount; ++i) lookTaken = lookTaken || m_pointers[i].role == Role::Look;
        if (!lookTaken) p.role = Role::Look;
    }
    // Ignored fingers are tracked too, so that they never take a control when they move.
    m_pointers[m_pointerCount++] = p;
}

void TouchControls::PointerMove(PointerId id, Vec2 position)
{
    Pointer* p = Find(id);
    if (!p) return;
    if (p->role == Role::Stick) m_stickPosition = position;
    // Adds up over several moves in one frame: 5 and then 3 pixels give 8.
    if (p->role == Role::Look) m_lookTravel += position - p->last;
    p->last = position;
}

void TouchControls::PointerUp(PointerId id)
{
    Pointer* p = Find(id);
    if (!p) return;
    // The role is undone before the last pointer is moved into this place to keep the array dense.
    if (p->role == Role::Stick) m_stickActive = false;
    if (p->role == Role::Button) --m_buttons[p->button].fingers;
    *p = m_pointers[--m_pointerCount];
}

// Leaves wasHeld in m_slots alone, so the next Evaluate still sees a held button go up.
void TouchControls::ReleaseAll()
{
    m_pointerCount = 0;
    m_stickActive = false;
    m_lookTravel = Vec2{0.0f};
    for (ButtonState& b : m_buttons) {
        b.fingers = 0;
        b.pressedSince = false;
    }
}

// With a radius of 100, an offset of (300, 400) scales to (3, -4), of length 5, and is clamped to
// (0.6, -0.8). Values past the dead zone are not rescaled, so the reading jumps from 0 to about
// deadZone.
Vec2 TouchControls::StickValue(Vec2 offset, float radiusPixels, float deadZone)
{
    if (!(radiusPixels > 0.0f)) return Vec2{0.0f};
    Vec2 v{offset.x / radiusPixels, -offset.y / radiusPixels};
    const float length = glm::length(v);
    if (length < deadZone) return Vec2{0.0f};
    return length > 1.0f ? v / length : v;
}

void TouchControls::Evaluate(InputFrame& frame)
{
    frame.Clear();
    const Vec2 stick = m_stickActive ? StickValue(m_stickPosition - m_stickCenter, RadiusPixels(), m_layout.m_Joystick.m_DeadZone)
                                     : Vec2{0.0f};
    // Both directions divide by the height, so equal drags turn equally. At the default
    // sensitivity and factor, 72 pixels on a 720 pixel high screen give 0.1 x 180 = 18.
    const float lookScale = m_layout.m_Look.m_Sensitivity * m_lookFactor / m_screen.y;
    const Vec2 look{m_lookTravel.x * lookScale, (m_lookInvertY ? m_lookTravel.y : -m_lookTravel.y) * lookScale};
    m_lookTravel = Vec2{0.0f};
    // Adds instead of setting, so that controls bound to one axis name are summed.
    const auto add = [&frame](int slot, float value) {
        if (slot >= 0) frame.SetAxis(static_cast<std::size_t>(slot), frame.Axis(static_cast<std::size_t>(slot)) + value);
    };
    add(m_slotStickX, stick.x);
    add(m_slotStickY, stick.y);
    add(m_slotLookX, look.x);
    add(m_slotLookY, look.y);

    // Buttons of the same name share one frame slot: held while any of them is.
    for (ButtonState& b : m_buttons) {
        m_slots[b.slot].held = m_slots[b.slot].held || b.fingers > 0;
        m_slots[b.slot].pressedSince = m_slots[b.slot].pressedSince || b.pressedSince;
        b.pressedSince = false;
    }
    // Runs after the slots have gathered all their buttons, so one finger moving between two
    // buttons of a name is judged by the combined state. Only wasHeld carries over to the next
    // frame.
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        SlotState& slot = m_slots[i];
        frame.SetButtons(i, InputFrame::Advance(slot.wasHeld, slot.held, slot.pressedSince));
        slot.wasHeld = slot.held;
        slot.held = slot.pressedSince = false;
    }
}

TouchControls::StickView TouchControls::GetStickView() const
{
    StickView view;
    view.active = m_stickActive;
    view.radius = RadiusPixels();
    view.center = m_stickCenter;
    view.knob = m_stickCenter;
    if (m_stickActive) {
        // The knob stops at the radius but ignores the dead zone, so it can move while the stick
        // still reads 0.
        Vec2 offset = m_stickPosition - m_stickCenter;
        const float length = glm::length(offset);
        if (length > view.radius && length > 0.0f) offset *= view.radius / length;
        view.knob = m_stickCenter + offset;
    }
    return view;
}

// Includes ignored fingers, as they are tracked until they lift.
std::size_t TouchControls::PointerCount() const
{
    return m_pointerCount;
}

} // namespace Engine
