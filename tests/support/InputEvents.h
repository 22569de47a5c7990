#pragma once
// Synthesised SDL input for tests that drive the engine's input system as the app does.
#include "engine/input/Input.h"

#include <SDL.h>

namespace TestSupport {

inline void SendKey(Engine::Input& input, SDL_Scancode code, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    input.HandleEvent(e);
}

} // namespace TestSupport
