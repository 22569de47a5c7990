/*
 * Parses JSON text in one forward pass, moving a cursor over the bytes and handing each finished
 * value to a JsonTreeBuilder that writes into the caller's document. Run drives the pass with
 * loops instead of recursion: Value reads a scalar or opens a container, then the inner loop
 * closes containers and steps over commas. The builder's stack of open containers decides whether
 * a key, a comma or a closing bracket may come next. A step that returns false ends the whole
 * scan, without a message.
 */
#include "engine/data/JsonScanner.h"

#include "engine/data/JsonTree.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Engine {

namespace {

using json = nlohmann::json;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool InRange(const char* at, unsigned char low, unsigned char high)
{
    // Where char is signed, a byte such as 0xC3 would compare as negative without this cast.
    const auto c = static_cast<unsigned char>(*at);
    return c >= low && c <= high;
}

// The length of the UTF-8 sequence at `at` (two to four bytes), or 0 when it is not one the
// standard allows (overlong forms, surrogates, beyond U+10FFFF): the ranges nlohmann checks.
std::size_t Utf8Length(const char* at, const char* end)
{
    const auto lead = static_cast<unsigned char>(*at);
    const std::size_t left = static_cast<std::size_t>(end - at);
    // `n` counts the lead byte, and the length test comes before a tail byte is read. The second
    // byte has its own range because overlong forms and surrogates show there; later bytes are
    // plain 0x80 to 0xBF.
    auto tail = [&](std::size_t n, unsigned char low, unsigned char high) -> std::size_t {
        if (left < n || !InRange(at + 1, low, high)) {
            return 0;
        }
        for (std::size_t i = 2; i < n; ++i) {
            if (!InRange(at + i, 0x80, 0xBF)) {
                return 0;
            }
        }
        return n;
    };
    if (lead >= 0xC2 && lead <= 0xDF) {
        return tail(2, 0x80, 0xBF);
    }
    // A second byte below 0xA0 would encode a value under U+0800, which belongs in two bytes.
    if (lead == 0xE0) {
        return tail(3, 0xA0, 0xBF);
    }
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
        return tail(3, 0x80, 0xBF);
    }
    // ED A0 would begin U+D800, the first surrogate, so the second byte stops at 0x9F.
    if (lead == 0xED) {
        return tail(3, 0x80, 0x9F);
    }
    // A second byte below 0x90 would encode a value under U+10000, which belongs in three bytes.
    if (lead == 0xF0) {
        return tail(4, 0x90, 0xBF);
    }
    if (lead >= 0xF1 && lead <= 0xF3) {
        return tail(4, 0x80, 0xBF);
    }
    // F4 8F BF BF is U+10FFFF, the last code point.
    if (lead == 0xF4) {
        return tail(4, 0x80, 0x8F);
    }
    // Stray continuation bytes, C0, C1 and F5 upward end here, and String then rejects the text.
    return 0;
}

// Keeps pointers into the text and a reference to the root, so both must outlive it.
class Scanner {
public:
    Scanner(std::string_view text, json& root) : m_at(text.data()), m_end(text.data() + text.size()), m_tree(root) {}

    // In `[1,[2]]`, Value opens the array and reads 1, the comma leads back to Value, which opens
    // the inner array and reads 2, and the inner loop then takes both brackets.
    bool Run()
    {
        for (;;) {
            const Read read = Value();
            if (read == Read::Fault) {
                return false;
            }
            if (read == Read::Opened) {
                continue;   // its first value is due
            }
            // Close what ends here, then step to the next member or element.
            for (;;) {
                SkipSpace();
                // The stack is empty after a scalar root or once the root container has closed.
                // Only white space may follow, so `1 2` fails.
                if (m_tree.Done()) {
                    return m_at == m_end;
                }
                if (m_at == m_end) {
                    return false;
                }
                const bool array = m_tree.InArray();
                if (*m_at == ',') {
                    ++m_at;
                    // An object's key is read here, so that Value starts at the member's value.
                    // After a trailing comma, `[1,]` fails in Value and `{"a":1,}` in Key.
                    if (!array && !Key()) {
                        return false;
                    }
                    break;
                }
                if (*m_at != (array ? ']' : '}')) {
                    return false;
                }
                ++m_at;
                m_tree.Close();
            }
        }
    }

private:
    void SkipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) {
            ++m_at;
        }
    }

    // Whole means the value is stored and complete; Opened means the next Value call reads the
    // container's first value.
    enum class Read { Fault, Whole, Opened };

    // Reads one value; a container that is not empty is left open for its members.
    Read Value()
    {
        SkipSpace();
        if (m_at == m_end) {
            return Read::Fault;
        }
        switch (*m_at) {
        case '{': return Container('}', json(json::value_t::object));
        case '[': return Container(']', json(json::value_t::array));
        case '"': {
            ++m_at;
            std::string_view text;
            if (!String(text)) {
                return Read::Fault;
            }
            // The copy is needed because the view may point into m_buffer, which the next escaped
            // string overwrites.
            m_tree.Put(json(std::string(text)));
            return Read::Whole;
        }
        case 't': return Word("true", true);
        case 'f': return Word("false", false);
        case 'n': return Word("null", nullptr);
        // Number refuses whatever does not start with a digit or a minus, so a stray comma or
        // bracket faults there.
        default: return Number() ? Read::Whole : Read::Fault;
        }
    }

    Read Container(char closer, json&& container)
    {
        ++m_at;
        SkipSpace();
        // An empty container is stored with Put and never joins the stack, because Run expects a
        // value straight after Opened.
        if (m_at != m_end && *m_at == closer) {
            ++m_at;
            m_tree.Put(std::move(container));
            return Read::Whole;
        }
        // Asked before the move, after which `container` no longer tells its type.
        const bool object = container.is_object();
        m_tree.Open(std::move(container));
        return !object || KeyAfterSpace() ? Read::Opened : Read::Fault;
    }

    Read Word(std::string_view word, json&& value)
    {
        // The length test keeps the comparison inside the text. What follows the word is left to
        // Run: `truex` fails there at the x.
        if (static_cast<std::size_t>(m_end - m_at) < word.size() || std::string_view(m_at, word.size()) != word) {
            return Read::Fault;
        }
        m_at += word.size();
        m_tree.Put(std::move(value));
        return Read::Whole;
    }

    // `"key":` in the innermost (object) container, whose member the next value fills.
    bool Key()
    {
        SkipSpace();
        return KeyAfterSpace();
    }
    bool KeyAfterSpace()
    {
        if (m_at == m_end || *m_at != '"') {
            return false;
        }
        ++m_at;
        std::string_view key;
        if (!String(key)) {
            return false;
        }
        SkipSpace();
        if (m_at == m_end || *m_at != ':') {
            return false;
        }
        ++m_at;
        return m_tree.Key(key);   // a key given twice is named by the full parser
    }

    // Past the opening quote. The text is the file's own bytes unless an escape made a copy.
    bool String(std::string_view& out)
    {
        // `start` marks the first byte not yet copied. For `a\tb`, the escape puts "a" and a tab
        // into m_buffer and moves `start` to the b, which the closing quote appends.
        const char* start = m_at;
        bool copied = false;
        for (;;) {
            if (m_at == m_end) {
                return false;
            }
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                if (copied) {
                    m_buffer.append(start, m_at);
                    out = m_buffer;
                } else {
                    out = std::string_view(start, static_cast<std::size_t>(m_at - start));
                }
                ++m_at;
                return true;
            }
            if (c == '\\') {
                if (!copied) {
                    m_buffer.clear();
                    copied = true;
                }
                m_buffer.append(start, m_at);
                if (++m_at == m_end) {
                    return false;
                }
                switch (*m_at) {
                case '"': m_buffer += '"'; break;
                case '\\': m_buffer += '\\'; break;
                case '/': m_buffer += '/'; break;
                case 'b': m_buffer += '\b'; break;
                case 'f': m_buffer += '\f'; break;
                case 'n': m_buffer += '\n'; break;
                case 'r': m_buffer += '\r'; break;
                case 't': m_buffer += '\t'; break;
                default: return false;   // \u and faults: left to the full parser
                }
                start = ++m_at;
            } else if (c < 0x20) {
                // JSON allows control characters in strings only as escapes, so a raw line break
                // is a fault.
                return false;
            } else if (c < 0x80) {
                ++m_at;
            } else if (const std::size_t n = Utf8Length(m_at, m_end)) {
                m_at += n;
            } else {
                return false;
            }
        }
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?: an integer without fraction or exponent is
    // unsigned, or signed with a minus, while it fits; anything else is a double.
    bool Number()
    {
        const char* start = m_at;
        const bool negative = *m_at == '-';
        if (negative) {
            ++m_at;
        }
        if (m_at == m_end || !IsDigit(*m_at)) {
            return false;
        }
        std::uint64_t magnitude = 0;
        bool overflow = false;
        auto digit = [&] {
            const auto d = static_cast<std::uint64_t>(*m_at++ - '0');
            // Tested before multiplying. 18446744073709551615 fits, since 1844674407370955161 is
            // not above (max - 5) / 10; a last digit of 6 lowers that bound by one and sets
            // `overflow`. The magnitude may then wrap, but it is no longer used.
            overflow = overflow || magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10;
            magnitude = magnitude * 10 + d;
        };
        // A leading zero stands alone: in `012` the number ends after the 0, and Run fails at the
        // 1.
        if (*m_at == '0') {
            ++m_at;
        } else {
            while (m_at != m_end && IsDigit(*m_at)) {
                digit();
            }
        }
        bool isFloat = false;
        if (m_at != m_end && *m_at == '.') {
            isFloat = true;
            if (++m_at == m_end || !IsDigit(*m_at)) {
                return false;
            }
            while (m_at != m_end && IsDigit(*m_at)) {
                ++m_at;
            }
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            isFloat = true;
            if (++m_at != m_end && (*m_at == '+' || *m_at == '-')) {
                ++m_at;
            }
            if (m_at == m_end || !IsDigit(*m_at)) {
                return false;
            }
            while (m_at != m_end && IsDigit(*m_at)) {
                ++m_at;
            }
        }
        // An integer too large for its type falls through to the double below:
        // 18446744073709551616, or -9223372036854775809 with a minus.
        if (!isFloat && !overflow) {
            constexpr std::uint64_t lowest = std::uint64_t{1} << 63;   // the magnitude of INT64_MIN
            if (!negative) {
                m_tree.Put(static_cast<json::number_unsigned_t>(magnitude));
                return true;
            }
            if (magnitude <= lowest) {
                // 2^63 has no positive int64_t form to negate, so the lowest value is given
                // directly. `-0` becomes a signed 0.
                m_tree.Put(magnitude == lowest ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude));
                return true;
            }
        }
        double value = 0.0;
        // from_chars ignores the locale, so the decimal point is always a dot. It reads the text
        // again from the minus on, as the magnitude holds no fraction or exponent.
        const auto [end, ec] = std::from_chars(start, m_at, value);
        if (ec != std::errc() || end != m_at || !std::isfinite(value)) {
            return false;   // out of range: the full parser says so
        }
        m_tree.Put(value);
        return true;
    }

    // The next unread byte; it is compared with m_end before being read.
    const char* m_at;
    const char* m_end;
    JsonTreeBuilder m_tree;
    std::string m_buffer;        // a string with escapes, unescaped
};

} // namespace

// A failed scan may leave `out` half built; ReadJsonFile resets it to null before parsing again.
bool ScanJson(std::string_view text, nlohmann::json& out)
{
    Scanner scanner(text, out);
    return scanner.Run();
}

} // namespace Engine
