#pragma once
// Share bridge: hands a text to the platform's share sheet. On a phone this is the share intent
// (ACTION_SEND, "text/plain", a subject and the text, wrapped in a chooser with a title); on the
// desktop the text goes to the clipboard (when a display is up) and to the log.
//
//   Share::ShareText({.subject = "Invite", .text = message + link, .chooserTitle = "Share"});
#include <functional>
#include <string>

namespace Engine::Share {

struct Request {
    std::string subject;
    std::string text;
    std::string chooserTitle;
};

// Returns true when the text was handed on.
bool ShareText(const Request& request);

// Replaces the platform bridge (tests, or a phone build's intent sender); null restores it.
void SetHandler(std::function<bool(const Request&)> handler);

} // namespace Engine::Share
