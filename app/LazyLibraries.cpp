// The game's calls into SDL2 and OpenAL, bound when first made instead of when the program
// starts. Linked, the two libraries and the thirty-odd they bring (X11, Wayland, PulseAudio,
// D-Bus, ...) cost about 12 M instructions of dynamic linking before main; a headless run uses
// neither, so it now loads neither. These definitions stand in for the libraries' own (the
// executable links them first, and --as-needed drops the libraries from its needed list);
// each resolves its real function on first use and forwards to it.
//
// A headless run calls three SDL functions, answered here without SDL: the executable's folder,
// freeing it, and the key names of the input map (SDL's own table, written out at build time).
// When a library cannot be loaded, its functions fail the way the library reports failure
// (null, -1, no events, no audio device) and SDL_GetError says why.
#ifdef FIVEFOLD_BIND_ON_USE   // desktop Linux (cmake/LazyLibraries.cmake)

#define SDL_MAIN_HANDLED
#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>

namespace {

class Library {
public:
    explicit Library(const char* soname) : m_soname(soname) {}

    // The library's own definition of `name` (never one of these stand-ins), or null.
    void* Find(const char* name)
    {
        std::call_once(m_once, [this] {
            m_handle = dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
            if (!m_handle) {
                const char* why = dlerror();
                m_error = why ? why : std::string(m_soname) + " cannot be loaded";
            }
        });
        return m_handle ? dlsym(m_handle, name) : nullptr;
    }
    bool Loaded() const { return m_handle != nullptr; }
    const std::string& Error() const { return m_error; }

private:
    const char* m_soname;
    std::once_flag m_once;
    void* m_handle = nullptr;
    std::string m_error;
};

Library& Sdl()
{
    static Library library("libSDL2-2.0.so.0");
    return library;
}

Library& OpenAl()
{
    static Library library("libopenal.so.1");
    return library;
}

// Looked up once per function: a later call costs one guarded load and an indirect call.
template <typename Fn>
Fn* Resolve(Library& library, const char* name)
{
    return reinterpret_cast<Fn*>(library.Find(name));
}

struct ScancodeName {
    const char* name;
    int code;
};

// Every scancode SDL names, in SDL's order: {"Return", 40}, ...
constexpr ScancodeName ScancodeNames[] = {
#include <ScancodeNames.inc>
};

bool SameIgnoringAsciiCase(const char* a, const char* b)
{
    auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c; };
    for (; *a && *b; ++a, ++b) {
        if (upper(static_cast<unsigned char>(*a)) != upper(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

} // namespace

// Forwards `name` to the library's definition; `failed` is what the call gives when the library
// cannot be loaded.
#define FIVEFOLD_FORWARD(library, result, name, params, args, failed)                                  \
    extern "C" result name params                                \
    {                                                                                                  \
        static const auto real = Resolve<std::remove_pointer_t<decltype(&name)>>(library(), #name);    \
        if (!real) {                                                                                   \
            return failed;                                                                             \
        }                                                                                              \
        return real args;                                                                              \
    }

// SDL functions that need no library.

extern "C" char* SDL_GetBasePath(void)
{
    // As SDL does on Linux: the folder of /proc/self/exe, with its trailing slash.
    std::array<char, 4096> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) {
        return nullptr;
    }
    char* slash = std::strrchr(path.data(), '/');
    if (!slash) {
        return nullptr;
    }
    slash[1] = '\0';
    return strdup(path.data());
}

// SDL allocates with the C library's malloc unless told otherwise, which the game never does.
extern "C" void SDL_free(void* memory)
{
    if (Sdl().Loaded()) {
        static const auto real = Resolve<void(void*)>(Sdl(), "SDL_free");
        if (real) {
            real(memory);
            return;
        }
    }
    std::free(memory);
}

extern "C" SDL_Scancode SDL_GetScancodeFromName(const char* name)
{
    if (!name || !*name) {
        return SDL_SCANCODE_UNKNOWN;
    }
    for (const ScancodeName& entry : ScancodeNames) {
        if (SameIgnoringAsciiCase(name, entry.name)) {
            return static_cast<SDL_Scancode>(entry.code);
        }
    }
    return SDL_SCANCODE_UNKNOWN;
}

extern "C" const char* SDL_GetError(void)
{
    static const auto real = Resolve<const char*()>(Sdl(), "SDL_GetError");
    return real ? real() : Sdl().Error().c_str();
}

// SDL functions forwarded.

FIVEFOLD_FORWARD(Sdl, SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
                 (title, x, y, w, h, flags), nullptr)
FIVEFOLD_FORWARD(Sdl, void, SDL_DestroyWindow, (SDL_Window * window), (window), void())
FIVEFOLD_FORWARD(Sdl, SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window), nullptr)
FIVEFOLD_FORWARD(Sdl, void, SDL_GL_DeleteContext, (SDL_GLContext context), (context), void())
FIVEFOLD_FORWARD(Sdl, void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h), void())
FIVEFOLD_FORWARD(Sdl, void*, SDL_GL_GetProcAddress, (const char* proc), (proc), nullptr)
FIVEFOLD_FORWARD(Sdl, int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context), -1)
FIVEFOLD_FORWARD(Sdl, void, SDL_GL_ResetAttributes, (void), (), void())
FIVEFOLD_FORWARD(Sdl, int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value), -1)
FIVEFOLD_FORWARD(Sdl, int, SDL_GL_SetSwapInterval, (int interval), (interval), -1)
FIVEFOLD_FORWARD(Sdl, void, SDL_GL_SwapWindow, (SDL_Window * window), (window), void())
FIVEFOLD_FORWARD(Sdl, void, SDL_GameControllerClose, (SDL_GameController * pad), (pad), void())
FIVEFOLD_FORWARD(Sdl, SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * pad), (pad), nullptr)
FIVEFOLD_FORWARD(Sdl, const char*, SDL_GameControllerName, (SDL_GameController * pad), (pad), nullptr)
FIVEFOLD_FORWARD(Sdl, SDL_GameController*, SDL_GameControllerOpen, (int index), (index), nullptr)
FIVEFOLD_FORWARD(Sdl, const char*, SDL_GetPlatform, (void), (), "Linux")
FIVEFOLD_FORWARD(Sdl, int, SDL_GetSystemRAM, (void), (), 0)
FIVEFOLD_FORWARD(Sdl, void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h), void())
FIVEFOLD_FORWARD(Sdl, int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
FIVEFOLD_FORWARD(Sdl, SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * joystick), (joystick), -1)
FIVEFOLD_FORWARD(Sdl, int, SDL_OpenURL, (const char* url), (url), -1)
FIVEFOLD_FORWARD(Sdl, int, SDL_PollEvent, (SDL_Event * event), (event), 0)
FIVEFOLD_FORWARD(Sdl, void, SDL_QuitSubSystem, (Uint32 flags), (flags), void())
FIVEFOLD_FORWARD(Sdl, int, SDL_SetClipboardText, (const char* text), (text), -1)
FIVEFOLD_FORWARD(Sdl, int, SDL_SetRelativeMouseMode, (SDL_bool enabled), (enabled), -1)
FIVEFOLD_FORWARD(Sdl, int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags), -1)
FIVEFOLD_FORWARD(Sdl, Uint32, SDL_WasInit, (Uint32 flags), (flags), 0)

// OpenAL functions forwarded. Without the library no device opens, so the rest is never reached
// with a live source or buffer.

FIVEFOLD_FORWARD(OpenAl, ALCdevice*, alcOpenDevice, (const ALCchar* name), (name), nullptr)
FIVEFOLD_FORWARD(OpenAl, ALCboolean, alcCloseDevice, (ALCdevice * device), (device), ALC_FALSE)
FIVEFOLD_FORWARD(OpenAl, ALCcontext*, alcCreateContext, (ALCdevice * device, const ALCint* attributes),
                 (device, attributes), nullptr)
FIVEFOLD_FORWARD(OpenAl, void, alcDestroyContext, (ALCcontext * context), (context), void())
FIVEFOLD_FORWARD(OpenAl, ALCboolean, alcMakeContextCurrent, (ALCcontext * context), (context), ALC_FALSE)
FIVEFOLD_FORWARD(OpenAl, ALenum, alGetError, (void), (), AL_INVALID_OPERATION)
FIVEFOLD_FORWARD(OpenAl, void, alBufferData, (ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei freq),
                 (buffer, format, data, size, freq), void())
FIVEFOLD_FORWARD(OpenAl, void, alDeleteBuffers, (ALsizei n, const ALuint* buffers), (n, buffers), void())
FIVEFOLD_FORWARD(OpenAl, void, alDeleteSources, (ALsizei n, const ALuint* sources), (n, sources), void())
FIVEFOLD_FORWARD(OpenAl, void, alDistanceModel, (ALenum model), (model), void())
FIVEFOLD_FORWARD(OpenAl, void, alGenBuffers, (ALsizei n, ALuint* buffers), (n, buffers), void())
FIVEFOLD_FORWARD(OpenAl, void, alGenSources, (ALsizei n, ALuint* sources), (n, sources), void())
FIVEFOLD_FORWARD(OpenAl, void, alGetSourcei, (ALuint source, ALenum param, ALint* value), (source, param, value), void())
FIVEFOLD_FORWARD(OpenAl, void, alListenerf, (ALenum param, ALfloat value), (param, value), void())
FIVEFOLD_FORWARD(OpenAl, void, alListenerfv, (ALenum param, const ALfloat* values), (param, values), void())
FIVEFOLD_FORWARD(OpenAl, void, alSourcePlay, (ALuint source), (source), void())
FIVEFOLD_FORWARD(OpenAl, void, alSourceStop, (ALuint source), (source), void())
FIVEFOLD_FORWARD(OpenAl, void, alSourcef, (ALuint source, ALenum param, ALfloat value), (source, param, value), void())
FIVEFOLD_FORWARD(OpenAl, void, alSourcefv, (ALuint source, ALenum param, const ALfloat* values), (source, param, values),
                 void())
FIVEFOLD_FORWARD(OpenAl, void, alSourcei, (ALuint source, ALenum param, ALint value), (source, param, value), void())

#endif
