/*
 * Builds SDL events by hand, one function per kind of input. Each starts from an empty event, sets
 * the type and the few fields its arguments supply, and returns the event by value. Nothing goes
 * through SDL's own queue: a test passes the result straight to Input::HandleEvent.
 */
#pragma once
// Hand-made SDL events for feeding Engine::Input without a window.
#include <SDL.h>

#include <cstdint>

namespace Engine::Testing {

inline SDL_Event KeyEvent(SDL_Scancode code, bool down, bool repeat = false)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    // SDL marks auto-repeated key-downs this way, which lets a test tell a held key from a new
    // press.
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

inline SDL_Event MouseMotion(int x, int y, int dx, int dy)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    // The travel is given apart from the position, and SDL's y grows downward, so moving up is a
    // negative dy.
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

inline SDL_Event MouseButtonEvent(Uint8 button, bool down, int x, int y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Position in fractions of the screen, as SDL reports touches.
inline SDL_Event FingerEvent(Uint32 type, std::int64_t finger, float x, float y)
{
    SDL_Event e{};
    e.type = type;
    // One touch device for all fingers; the finger id alone tells them apart.
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

inline SDL_Event PadAxisEvent(SDL_GameControllerAxis axis, Sint16 value)
{
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

inline SDL_Event PadButtonEvent(SDL_GameControllerButton button, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

inline SDL_Event WindowEvent(Uint8 event, int data1 = 0, int data2 = 0)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

} // namespace Engine::Testing
