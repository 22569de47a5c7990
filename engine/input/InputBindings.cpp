/*
 * Turns an input map into scancodes and device indices once, then evaluates them against the
 * device state frame by frame. Build gathers the names, has LayOut hand them to the frame, and
 * stores in its bindings the slot the frame gave their name. Evaluate collects values in scratch
 * arrays indexed by slot, so bindings that share a name merge before anything is written. Its
 * frame must be one laid out here, since slots and scratch sizes come from that layout.
 */
#include "engine/input/InputBindings.h"

#include "engine/input/InputMap.h"
#include "engine/platform/Log.h"

#include <SDL_keyboard.h>

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Unknown names are skipped, so `out` can be shorter than `names` and the remaining keys of the
// binding still work.
void ResolveKeys(const std::vector<std::string>& names, const std::string& owner, std::vector<std::uint16_t>& out)
{
    out.clear();
    for (const std::string& name : names) {
        const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
        if (code == SDL_SCANCODE_UNKNOWN) {
            Log::Warning("Input map: unknown key \"{}\" in \"{}\"", name, owner);
            continue;
        }
        out.push_back(static_cast<std::uint16_t>(code));
    }
}

// GamepadAxis::LeftX is SDL_CONTROLLER_AXIS_LEFTX + 1 and so on; None gives -1.
int PadAxisIndex(GamepadAxis axis)
{
    return static_cast<int>(axis) - 1;
}

float Strongest(float a, float b)
{
    return std::fabs(b) > std::fabs(a) ? b : a;
}

} // namespace

void InputBindings::Build(const InputMap* map, InputFrame& frame)
{
    m_axes.clear();
    m_buttons.clear();
    m_axisNames.clear();
    m_buttonNames.clear();
    if (map) {
        for (const InputAxis& a : map->m_Axes) m_axisNames.push_back(a.m_Name);
        for (const InputButton& b : map->m_Buttons) m_buttonNames.push_back(b.m_Name);
    }
    // The frame needs its names before the slots are looked up below: FindAxis gives -1 for a
    // missing name, which the cast would turn into a huge index.
    LayOut(frame);
    if (!map) return;

    for (const InputAxis& a : map->m_Axes) {
        Axis& axis = m_axes.emplace_back();
        axis.slot = static_cast<std::uint32_t>(frame.FindAxis(a.m_Name));
        ResolveKeys(a.m_PositiveKeys, a.m_Name, axis.positive);
        ResolveKeys(a.m_NegativeKeys, a.m_Name, axis.negative);
        axis.padAxis = PadAxisIndex(a.m_GamepadAxis);
        axis.padSign = a.m_InvertGamepad ? -1.0f : 1.0f;
        axis.deadZone = std::clamp(a.m_DeadZone, 0.0f, 0.99f);
        axis.padRate = a.m_GamepadRate;
        axis.mouseAxis = static_cast<int>(a.m_MouseAxis);
        axis.mouseSensitivity = a.m_MouseSensitivity;
    }
    for (const InputButton& b : map->m_Buttons) {
        Button& button = m_buttons.emplace_back();
        button.slot = static_cast<std::uint32_t>(frame.FindButton(b.m_Name));
        ResolveKeys(b.m_Keys, b.m_Name, button.keys);
        for (MouseButton m : b.m_MouseButtons) {
            if (m != MouseButton::None) button.mouseMask |= 1u << static_cast<unsigned>(m);   // SDL_BUTTON_LEFT is 1
        }
        for (GamepadButton g : b.m_GamepadButtons) {
            if (g != GamepadButton::None) button.padButtons.push_back(static_cast<std::uint8_t>(static_cast<int>(g) - 1));
        }
        button.padAxis = PadAxisIndex(b.m_GamepadAxis);
    }
}

// The same names in the same order give the same slots, so bindings made by Build stay valid. A
// key still down at this point reads as pressed again at the next Evaluate.
void InputBindings::LayOut(InputFrame& frame)
{
    frame.SetNames(m_axisNames, m_buttonNames);
    m_wasHeld.assign(frame.ButtonCount(), 0);
    m_heldScratch.assign(frame.ButtonCount(), 0);
    m_pressedScratch.assign(frame.ButtonCount(), 0);
    m_absScratch.assign(frame.AxisCount(), 0.0f);
    m_deltaScratch.assign(frame.AxisCount(), 0.0f);
}

void InputBindings::Evaluate(const DeviceState& device, float frameSeconds, InputFrame& frame)
{
    std::fill(m_absScratch.begin(), m_absScratch.end(), 0.0f);
    std::fill(m_deltaScratch.begin(), m_deltaScratch.end(), 0.0f);
    for (const Axis& a : m_axes) {
        float keys = 0.0f;
        // One key per side is enough: two positive keys still give 1, and one from either side
        // cancel to 0.
        for (std::uint16_t k : a.positive) {
            if (device.keys[k]) { keys += 1.0f; break; }
        }
        for (std::uint16_t k : a.negative) {
            if (device.keys[k]) { keys -= 1.0f; break; }
        }
        float pad = 0.0f;
        if (a.padAxis >= 0) {
            const float v = device.padAxes[a.padAxis] * a.padSign;
            // Values past the dead zone are not rescaled: with 0.2, an input of 0.19 gives 0 and
            // 0.21 stays 0.21.
            pad = std::fabs(v) < a.deadZone ? 0.0f : v;
        }
        float delta = 0.0f;
        // Look axes (those the mouse moves) take the player's sensitivities and inversion.
        const bool lookX = a.mouseAxis == static_cast<int>(MouseAxis::X);
        const bool lookY = a.mouseAxis == static_cast<int>(MouseAxis::Y);
        if (lookX || lookY) {
            const float sign = lookY && m_look.invertY ? -1.0f : 1.0f;
            pad *= m_look.gamepad * sign;
            keys *= sign;
        }
        switch (a.mouseAxis) {
        case static_cast<int>(MouseAxis::X): delta = device.mouseDelta.x * a.mouseSensitivity * m_look.mouse; break;
        case static_cast<int>(MouseAxis::Y):
            // SDL's y grows downward, so the minus makes upward travel positive.
            delta = -device.mouseDelta.y * a.mouseSensitivity * m_look.mouse * (m_look.invertY ? -1.0f : 1.0f);
            break;
        case static_cast<int>(MouseAxis::Wheel): delta = device.wheel * a.mouseSensitivity; break;
        default: break;
        }
        // A rate turns the stick into a speed: 0.5 at rate 100 over 0.02 s adds 1. Zeroing `pad`
        // keeps it from counting a second time below.
        if (a.padRate > 0.0f) {
            delta += pad * a.padRate * frameSeconds;
            pad = 0.0f;
        }
        m_absScratch[a.slot] = Strongest(Strongest(m_absScratch[a.slot], keys), pad);
        m_deltaScratch[a.slot] += delta;
    }
    for (std::size_t i = 0; i < frame.AxisCount(); ++i) {
        frame.SetAxis(i, m_absScratch[i] + m_deltaScratch[i]);
    }

    std::fill(m_heldScratch.begin(), m_heldScratch.end(), std::uint8_t{0});
    std::fill(m_pressedScratch.begin(), m_pressedScratch.end(), std::uint8_t{0});
    for (const Button& b : m_buttons) {
        bool held = (device.mouseButtons & b.mouseMask) != 0;
        bool pressed = (device.mousePressed & b.mouseMask) != 0;
        for (std::uint16_t k : b.keys) {
            held = held || device.keys[k];
            pressed = pressed || device.keysPressed[k];
        }
        for (std::uint8_t p : b.padButtons) {
            held = held || device.padButtons[p];
            pressed = pressed || device.padPressed[p];
        }
        if (b.padAxis >= 0) {
            // The axis has no press flag of its own, so its press edge comes from the comparison
            // with m_wasHeld below.
            held = held || device.padAxes[b.padAxis] >= 0.5f;
        }
        // Bindings with one name are ORed, so letting go of one key while another holds the button
        // gives no release.
        m_heldScratch[b.slot] |= held ? 1 : 0;
        m_pressedScratch[b.slot] |= pressed ? 1 : 0;
    }
    for (std::size_t i = 0; i < frame.ButtonCount(); ++i) {
        // A tap between two frames has was 0, held 0, pressed 1, which gives Pressed | Released, 2
        // + 4 = 6.
        frame.SetButtons(i, InputFrame::Advance(m_wasHeld[i] != 0, m_heldScratch[i] != 0, m_pressedScratch[i] != 0));
        m_wasHeld[i] = m_heldScratch[i];
    }
}

} // namespace Engine
