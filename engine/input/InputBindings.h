#pragma once
// InputBindings: an InputMap resolved to scancodes and SDL indices, evaluated once per frame
// from the device state into an InputFrame. Internal to the input system.
#include "engine/input/DeviceState.h"
#include "engine/input/InputFrame.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class InputMap;

// The player's look settings: sensitivity factors per device (1 = as authored) and whether
// looking up and down is inverted.
struct LookTuning {
    float mouse = 1.0f;
    float gamepad = 1.0f;
    float touch = 1.0f;
    bool invertY = false;
};

class InputBindings {
public:
    // Copies what it needs from `map` (null: no axes, no buttons) and lays out `frame`.
    // Key names SDL does not know are logged, one line each.
    void Build(const InputMap* map, InputFrame& frame);
    // Lays `frame` out again for these bindings (after a replay used it) and forgets held buttons.
    void LayOut(InputFrame& frame);
    // `frameSeconds` scales sticks bound as per-frame deltas.
    void Evaluate(const DeviceState& device, float frameSeconds, InputFrame& frame);
    // Applies to the axes bound to mouse X and Y (mouse and gamepad parts).
    void SetLookTuning(const LookTuning& tuning) { m_look = tuning; }

private:
    struct Axis {
        std::uint32_t slot = 0;
        std::vector<std::uint16_t> positive, negative;   // scancodes
        int padAxis = -1;
        float padSign = 1.0f;
        float deadZone = 0.2f;
        float padRate = 0.0f;
        int mouseAxis = 0;                               // MouseAxis
        float mouseSensitivity = 0.1f;
    };
    struct Button {
        std::uint32_t slot = 0;
        std::vector<std::uint16_t> keys;
        std::uint32_t mouseMask = 0;
        std::vector<std::uint8_t> padButtons;
        int padAxis = -1;
    };

    LookTuning m_look;
    std::vector<std::string> m_axisNames;
    std::vector<std::string> m_buttonNames;
    std::vector<Axis> m_axes;
    std::vector<Button> m_buttons;
    std::vector<std::uint8_t> m_wasHeld;       // per frame button slot
    std::vector<std::uint8_t> m_heldScratch;
    std::vector<std::uint8_t> m_pressedScratch;
    std::vector<float> m_absScratch;           // per frame axis slot: strongest key or stick
    std::vector<float> m_deltaScratch;         // per frame axis slot: summed mouse travel
};

} // namespace Engine
