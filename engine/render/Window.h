#pragma once
// Window: the game's SDL window and its OpenGL context.
//
// Asks for OpenGL 3.3 core first and falls back to OpenGL ES 3.0 (phones, some drivers); the
// renderer picks its shader dialect from IsGles(). Keeps Screen current across resizes.
//
//   Window window;
//   if (!window.Open({})) return 2;                 // reason already logged
//   SDL_Event e;
//   while (window.PollEvent(e)) { ui.HandleEvent(e); /* input, ... */ }
//   if (window.QuitRequested()) break;
//   world.Step(dt);
//   window.Present(Time::VSyncCount());
#include "engine/math/Types.h"

#include <string>

union SDL_Event;
struct SDL_Window;

namespace Engine {

struct WindowSettings {
    std::string title = "Fivefold";
    int width = 1280;      // phone-like landscape by default
    int height = 600;
    bool resizable = true;
    bool hidden = false;   // tests and tools render without showing anything
    bool preferGles = false;   // ask for OpenGL ES 3.0 first (tests of the phone's shader dialect)
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts SDL video, opens the window and makes its context current. False (reason logged)
    // when there is no display or no usable GL; the object can then be destroyed safely.
    bool Open(const WindowSettings& settings);
    void Close();
    bool IsOpen() const { return m_context != nullptr; }
    bool IsGles() const { return m_gles; }

    // Takes the next pending event. Resizes update Screen and the close request is remembered
    // before the event is handed on, so the caller sees every event. False when none is left.
    bool PollEvent(SDL_Event& event);
    bool QuitRequested() const { return m_quitRequested; }

    // Swaps buffers, waiting for `vSyncCount` vertical blanks (0: no wait; a driver that cannot
    // wait for several waits for one).
    void Present(int vSyncCount);
    // True when the last Present waited for the display, so no other frame limiter is needed.
    bool SyncedToDisplay() const { return m_swapSynced; }

    IVec2 GetDrawableSize() const;   // pixels (what GL draws)
    IVec2 GetSize() const;           // window coordinates (what SDL's mouse and window events use)
    SDL_Window* GetSdlWindow() const { return m_window; }

private:
    void RefreshScreen();

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;   // SDL_GLContext
    bool m_gles = false;
    bool m_quitRequested = false;
    bool m_videoStarted = false;
    int m_swapInterval = -1;
    bool m_swapSynced = false;
};

} // namespace Engine
