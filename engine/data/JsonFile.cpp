#include "engine/data/JsonFile.h"

#include "engine/data/DocumentReader.h"
#include "engine/data/Quoted.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unordered_set>
#include <vector>

namespace Engine {

namespace {

std::string TooLarge(const std::string& file, std::uintmax_t bytes)
{
    return fmt::format("{}#: the file is {}{} bytes; a document may have at most {} bytes (16 MiB)", file,
                       bytes > MaxDocumentBytes ? "" : "over ", bytes, MaxDocumentBytes);
}

// Reads at most one byte past the limit, so a file that grew (or is no plain file) stays bounded.
bool ReadBounded(const std::string& file, std::string& text, std::string& problem)
{
    std::error_code ec;
    if (const std::uintmax_t size = std::filesystem::file_size(file, ec); !ec && size > MaxDocumentBytes) {
        problem = TooLarge(file, size);
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = file + "#: cannot open the file";
        return false;
    }
    char chunk[64 * 1024];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.size() > MaxDocumentBytes) {
            problem = TooLarge(file, MaxDocumentBytes);
            return false;
        }
    }
    return true;
}

// Follows the parser's events to know the JSON pointer of each key, and remembers the first key
// that appears twice in one object.
class DuplicateKeyFinder {
public:
    bool operator()(int /*depth*/, nlohmann::json::parse_event_t event, nlohmann::json& parsed)
    {
        using Event = nlohmann::json::parse_event_t;
        switch (event) {
        case Event::object_start:
        case Event::array_start:
            m_frames.push_back({event == Event::array_start, 0, ChildToken(), {}, {}});
            break;
        case Event::object_end:
        case Event::array_end:
            if (!m_frames.empty()) {
                m_frames.pop_back();
            }
            break;
        case Event::key:
            if (!m_frames.empty() && parsed.is_string()) {
                Frame& frame = m_frames.back();
                frame.key = parsed.get<std::string>();
                if (!frame.keys.insert(frame.key).second && m_duplicate.empty()) {
                    m_duplicate = Pointer() + "/" + Token(frame.key) + ": the key " + Quoted(frame.key) +
                                  " appears more than once in this object";
                }
            }
            break;
        case Event::value:
            ChildToken();   // counts array elements
            break;
        }
        return true;
    }

    const std::string& Duplicate() const { return m_duplicate; }

private:
    struct Frame {
        bool array;
        std::size_t next;
        std::string token;                       // this container's token in its parent
        std::string key;                         // the latest key (objects)
        std::unordered_set<std::string> keys;    // every key so far (objects)
    };

    static std::string Token(const std::string& key) { return Abbreviated(DocumentReader::EscapePointerToken(key)); }

    // The token a new element gets in the innermost container.
    std::string ChildToken()
    {
        if (m_frames.empty()) {
            return {};
        }
        Frame& parent = m_frames.back();
        return parent.array ? std::to_string(parent.next++) : Token(parent.key);
    }

    std::string Pointer() const
    {
        std::string pointer;
        for (std::size_t i = 1; i < m_frames.size(); ++i) {
            pointer += "/" + m_frames[i].token;
        }
        return pointer;
    }

    std::vector<Frame> m_frames;
    std::string m_duplicate;
};

// The parser's message, with the text it quotes ("last read: '...'") cut to size.
std::string ParseErrorMessage(const nlohmann::json::exception& e)
{
    std::string what = e.what();
    if (const std::size_t at = what.find("] "); at != std::string::npos) {
        what = what.substr(at + 2);
    }
    constexpr std::string_view lastRead = "; last read: '";
    if (const std::size_t at = what.find(lastRead); at != std::string::npos && what.back() == '\'') {
        const std::size_t start = at + lastRead.size();
        what = what.substr(0, at) + "; last read: " + Quoted(std::string_view(what).substr(start, what.size() - 1 - start));
    }
    return what;
}

} // namespace

bool ReadJsonFile(const std::string& file, nlohmann::json& out, std::string& problem)
{
    std::string text;
    if (!ReadBounded(file, text, problem)) {
        return false;
    }
    DuplicateKeyFinder finder;
    try {
        // The callback is copied by the parser; it reports back through a reference.
        out = nlohmann::json::parse(text, [&finder](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            return finder(depth, event, parsed);
        });
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors carry the line and column of the fault; a number too large for a double
        // ("1e400") comes as an out-of-range error from the same parser.
        problem = file + "#: malformed JSON: " + ParseErrorMessage(e);
        return false;
    }
    if (!finder.Duplicate().empty()) {
        problem = file + "#" + finder.Duplicate();
        out = nullptr;
        return false;
    }
    return true;
}

} // namespace Engine
