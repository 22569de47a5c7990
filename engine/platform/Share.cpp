/*
 * Hands a share request to an installed handler if there is one, else logs it and tries the
 * clipboard; the handler's own result is what the caller gets.
 */
#include "engine/platform/Share.h"

#include "engine/platform/Log.h"

#include <SDL.h>

#include <utility>

namespace Engine::Share {

namespace {

std::function<bool(const Request&)>& Handler()
{
    static std::function<bool(const Request&)> handler;
    return handler;
}

// The desktop stand-in for the share sheet.
bool ShareOnDesktop(const Request& request)
{
    Log::Info("Share \"{}\" ({}): {}", request.subject, request.chooserTitle, request.text);
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(request.text.c_str()) != 0) {
        Log::Warning("Cannot copy the shared text to the clipboard: {}", SDL_GetError());
    }
    // A failed clipboard copy still counts as handed on, because the text is already in the log.
    return true;
}

} // namespace

bool ShareText(const Request& request)
{
    if (const auto& handler = Handler()) {
        return handler(request);
    }
    return ShareOnDesktop(request);
}

void SetHandler(std::function<bool(const Request&)> handler)
{
    Handler() = std::move(handler);
}

} // namespace Engine::Share
