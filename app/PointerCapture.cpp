#include "PointerCapture.h"

#include "engine/input/Input.h"
#include "engine/platform/Log.h"

#include <SDL.h>

namespace App {

PointerCapture::~PointerCapture()
{
    Apply(false);
}

void PointerCapture::Update(bool roundInPlay)
{
    Apply(roundInPlay && m_focused && !m_input.IsTouchInUse());
}

void PointerCapture::Apply(bool capture)
{
    if (capture == m_captured) return;
    if (SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE) != 0 && capture) {
        // Without relative mode the view still turns, only up to the screen's edge.
        Engine::Log::Warning("The mouse cannot be captured: {}", SDL_GetError());
    }
    // A captured mouse is a mouse: its button fires and its travel looks, it is no finger.
    m_input.SetMouseAsTouch(!capture);
    m_captured = capture;
}

} // namespace App
