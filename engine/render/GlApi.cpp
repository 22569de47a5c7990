/*
 * Fills the global table gl by looking up each listed OpenGL name through SDL.
 */
#include "engine/render/GlApi.h"

#include "engine/platform/Log.h"

#include <SDL.h>

namespace Engine::Gl {

Api gl;

bool Load()
{
    bool ok = true;
// A missing function clears ok but does not stop the loading, so one run logs the whole set of
// absent names.
#define FIVEFOLD_GL_LOAD(type, member, name)                                       \
    gl.member = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));              \
    if (!gl.member) {                                                              \
        Log::Error("OpenGL function {} is missing", #name);                        \
        ok = false;                                                                \
    }
    FIVEFOLD_GL_FUNCTIONS(FIVEFOLD_GL_LOAD)
#undef FIVEFOLD_GL_LOAD
    return ok;
}

} // namespace Engine::Gl
