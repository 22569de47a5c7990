#pragma once
// InputFrame: the named axes and buttons of one frame, as the game reads them.
//
//   float h = frame.GetAxisRaw("Horizontal");       // 0 for a name the frame does not have
//   if (frame.GetButtonDown("Jump")) ...            // went down this frame
//
// Names are fixed when the frame is laid out (SetNames, which allocates); values change every
// frame without allocating. Lookups compare names in order: frames hold a few dozen at most.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class InputFrame {
public:
    enum ButtonBits : std::uint8_t { Held = 1, Pressed = 2, Released = 4 };

    float GetAxisRaw(std::string_view name) const;
    bool GetButton(std::string_view name) const { return (ButtonBitsOf(name) & Held) != 0; }
    bool GetButtonDown(std::string_view name) const { return (ButtonBitsOf(name) & Pressed) != 0; }
    bool GetButtonUp(std::string_view name) const { return (ButtonBitsOf(name) & Released) != 0; }

    // --- layout and values (the input system writes these) -----------------------------------
    // Repeated names are kept once, in first-seen order.
    void SetNames(const std::vector<std::string>& axes, const std::vector<std::string>& buttons);
    void Clear();   // every axis 0, every button up

    int FindAxis(std::string_view name) const;     // -1 when absent
    int FindButton(std::string_view name) const;
    std::size_t AxisCount() const { return m_axisNames.size(); }
    std::size_t ButtonCount() const { return m_buttonNames.size(); }
    const std::string& AxisName(std::size_t i) const { return m_axisNames[i]; }
    const std::string& ButtonName(std::size_t i) const { return m_buttonNames[i]; }
    float Axis(std::size_t i) const { return m_axes[i]; }
    std::uint8_t Buttons(std::size_t i) const { return m_buttons[i]; }
    void SetAxis(std::size_t i, float value) { m_axes[i] = value; }
    void SetButtons(std::size_t i, std::uint8_t bits) { m_buttons[i] = bits; }

    // The bits of a button that is (or is not) held now, given whether it was held last frame and
    // whether a press started since (a tap shorter than a frame still presses and releases).
    static std::uint8_t Advance(bool wasHeld, bool held, bool pressedSince)
    {
        std::uint8_t bits = held ? Held : 0;
        if (!wasHeld && (held || pressedSince)) bits |= Pressed;
        if ((wasHeld || pressedSince) && !held) bits |= Released;
        return bits;
    }

private:
    std::uint8_t ButtonBitsOf(std::string_view name) const;

    std::vector<std::string> m_axisNames;
    std::vector<std::string> m_buttonNames;
    std::vector<float> m_axes;
    std::vector<std::uint8_t> m_buttons;
};

} // namespace Engine
