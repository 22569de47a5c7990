#pragma once
// DeviceState: the raw keyboard, mouse and gamepad as SDL events left them, plus what happened
// since the last frame (presses, mouse travel). Internal to the input system.
#include "engine/math/Types.h"

#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

#include <bitset>
#include <cstdint>

namespace Engine {

struct DeviceState {
    std::bitset<SDL_NUM_SCANCODES> keys;           // held now
    std::bitset<SDL_NUM_SCANCODES> keysPressed;    // went down since the last frame
    std::uint32_t mouseButtons = 0;                // bit b: SDL button b held
    std::uint32_t mousePressed = 0;
    std::uint32_t mouseClaimed = 0;                // went down on the UI: ignored until released
    Vec2 mousePosition{0.0f};
    Vec2 mouseDelta{0.0f};                         // pixels, y down, since the last frame
    float wheel = 0.0f;                            // steps, up positive, since the last frame
    float padAxes[SDL_CONTROLLER_AXIS_MAX] = {};   // -1..1 (triggers 0..1)
    std::bitset<SDL_CONTROLLER_BUTTON_MAX> padButtons;
    std::bitset<SDL_CONTROLLER_BUTTON_MAX> padPressed;

    // Forgets what happened since the last frame; held state stays.
    void EndFrame()
    {
        keysPressed.reset();
        mousePressed = 0;
        mouseDelta = Vec2{0.0f};
        wheel = 0.0f;
        padPressed.reset();
    }

    // Lets go of everything (focus lost, gamepad removed).
    void ReleaseAll()
    {
        keys.reset();
        mouseButtons = 0;
        mouseClaimed = 0;
        for (float& a : padAxes) a = 0.0f;
        padButtons.reset();
        EndFrame();
    }
};

} // namespace Engine
