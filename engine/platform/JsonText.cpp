/*
 * Appends text to the caller's string as a quoted JSON literal, byte by byte, leaving what the
 * string already holds in place.
 */
#include "engine/platform/JsonText.h"

#include <fmt/format.h>

#include <iterator>

namespace Engine {

void AppendJsonString(std::string_view text, std::string& out)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                fmt::format_to(std::back_inserter(out), "\\u{:04x}", static_cast<unsigned>(c));
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace Engine
