/*
 * Makes text fit for one line of an error message: Head cuts it to the byte limit and escapes
 * control characters, and the two public functions differ in what they put around that. The cut is
 * measured on the raw bytes, so escapes can make the result longer than the limit.
 */
#include "engine/data/Quoted.h"

#include <fmt/format.h>

namespace Engine {

namespace {
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

std::size_t CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    for (char c : text) {
        count += IsContinuationByte(c) ? 0 : 1;
    }
    return count;
}

// The value's head, escaped; `cut` tells whether anything was left out.
std::string Head(std::string_view value, bool& cut)
{
    std::size_t end = value.size();
    cut = end > QuotedValueLimit;
    if (cut) {
        end = QuotedValueLimit;
        // value[end] is the first byte left out. If a three-byte character starts at 199, byte 200
        // is a continuation, so `end` drops to 199 and the whole character goes.
        while (end > 0 && IsContinuationByte(value[end])) {
            --end;   // never split a UTF-8 sequence
        }
    }
    std::string out;
    out.reserve(end + 4);
    for (char c : value.substr(0, end)) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            out += fmt::format("\\x{:02x}", u);
        } else {
            out += c;
        }
    }
    if (cut) {
        out += "…";
    }
    return out;
}
} // namespace

std::string Quoted(std::string_view value)
{
    bool cut = false;
    std::string out = "'" + Head(value, cut) + "'";
    if (cut) {
        // Counts the whole value, not the part shown, and in characters although the limit is in
        // bytes.
        out += fmt::format(" ({} characters)", CharacterCount(value));
    }
    return out;
}

std::string Abbreviated(std::string_view value)
{
    bool cut = false;
    return Head(value, cut);
}

} // namespace Engine
