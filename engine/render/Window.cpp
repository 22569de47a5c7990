#include "engine/render/Window.h"

#include "engine/platform/Log.h"
#include "engine/render/Screen.h"

#include <SDL.h>

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
namespace {
// Set once a GL driver has been loaded into this process.
std::atomic<bool> g_driverLoaded{false};
} // namespace

// LeakSanitizer asks this at exit. Mesa's drivers keep allocations until exit, are unloaded
// before the check runs (no suppression can name their stacks), and their worker threads can
// fault the leak checker's stop-the-world tracer: a process that opened a window skips the exit
// check. Headless processes keep it.
extern "C" int __lsan_is_turned_off()
{
    return g_driverLoaded.load() ? 1 : 0;
}
#endif

namespace Engine {

namespace {
SDL_GLContext TryContext(SDL_Window*& window, const WindowSettings& settings, bool gles)
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.resizable ? SDL_WINDOW_RESIZABLE : 0;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                              settings.height, flags);
    if (!window) {
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    return context;
}
} // namespace

Window::~Window() { Close(); }

bool Window::Open(const WindowSettings& settings)
{
    Close();
#if defined(__SANITIZE_ADDRESS__)
    g_driverLoaded = true;
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error("Cannot start video: {}", SDL_GetError());
        return false;
    }
    m_videoStarted = true;
    m_gles = settings.preferGles;
    m_context = TryContext(m_window, settings, m_gles);
    if (!m_context) {
        const std::string firstError = SDL_GetError();
        m_gles = !m_gles;
        m_context = TryContext(m_window, settings, m_gles);
        if (!m_context) {
            Log::Error("Cannot create an OpenGL 3.3 or OpenGL ES 3.0 context: {} / {}", firstError, SDL_GetError());
            Close();
            return false;
        }
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    m_quitRequested = false;
    m_swapInterval = -1;
    m_swapSynced = false;
    RefreshScreen();
    return true;
}

void Window::Close()
{
    if (m_context) {
        SDL_GL_DeleteContext(m_context);
        m_context = nullptr;
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (m_videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        m_videoStarted = false;
    }
}

bool Window::PollEvent(SDL_Event& event)
{
    if (!SDL_PollEvent(&event)) {
        return false;
    }
    if (event.type == SDL_QUIT) {
        m_quitRequested = true;
    } else if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                                 event.window.event == SDL_WINDOWEVENT_RESIZED)) {
        RefreshScreen();
    }
    return true;
}

void Window::Present(int vSyncCount)
{
    if (!m_window) {
        return;
    }
    const int interval = vSyncCount > 0 ? vSyncCount : 0;
    if (interval != m_swapInterval) {
        // Waiting for more than one blank is optional for drivers: fall back to every blank.
        // Some drivers (offscreen) refuse any interval; the caller's frame limiter then paces.
        m_swapSynced = interval > 0 && (SDL_GL_SetSwapInterval(interval) == 0 || SDL_GL_SetSwapInterval(1) == 0);
        if (interval == 0) {
            SDL_GL_SetSwapInterval(0);
        }
        m_swapInterval = interval;
    }
    SDL_GL_SwapWindow(m_window);
}

IVec2 Window::GetDrawableSize() const
{
    IVec2 size(0, 0);
    if (m_window) {
        SDL_GL_GetDrawableSize(m_window, &size.x, &size.y);
    }
    return size;
}

IVec2 Window::GetSize() const
{
    IVec2 size(0, 0);
    if (m_window) {
        SDL_GetWindowSize(m_window, &size.x, &size.y);
    }
    return size;
}

void Window::RefreshScreen()
{
    int pointsW = 0;
    int pointsH = 0;
    SDL_GetWindowSize(m_window, &pointsW, &pointsH);
    const IVec2 pixels = GetDrawableSize();
    Screen::Set(pixels.x, pixels.y, pointsW > 0 ? static_cast<float>(pixels.x) / static_cast<float>(pointsW) : 1.0f);
}

} // namespace Engine
