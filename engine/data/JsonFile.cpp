#include "engine/data/JsonFile.h"

#include "engine/data/DocumentReader.h"
#include "engine/data/JsonScanner.h"
#include "engine/data/JsonTree.h"
#include "engine/data/Quoted.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <cstdio>
#include <memory>
#include <unordered_set>
#include <utility>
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
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size > MaxDocumentBytes) {
        problem = TooLarge(file, size);
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in) {
        problem = file + "#: cannot open the file";
        return false;
    }
    // The size it had and one byte more in one read, then on in chunks while it keeps growing.
    std::size_t used = 0;
    std::size_t want = ec ? std::size_t{64 * 1024} : static_cast<std::size_t>(size) + 1;
    for (;;) {
        text.resize(used + want);
        const std::size_t got = std::fread(text.data() + used, 1, want, in.get());
        used += got;
        if (used > MaxDocumentBytes) {
            text.resize(used);
            problem = TooLarge(file, MaxDocumentBytes);
            return false;
        }
        if (got < want) {
            break;
        }
        want = 64 * 1024;
    }
    text.resize(used);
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

// Builds the document straight from the parser's events and notes a key given twice in one
// object (the first value stays). Only a document that has one is parsed again with
// DuplicateKeyFinder, to name the first duplicate and its pointer.
class DocumentBuilder {
public:
    using json = nlohmann::json;

    explicit DocumentBuilder(json& root) : m_tree(root) {}

    bool null() { return Put(nullptr); }
    bool boolean(bool value) { return Put(value); }
    bool number_integer(json::number_integer_t value) { return Put(value); }
    bool number_unsigned(json::number_unsigned_t value) { return Put(value); }
    bool number_float(json::number_float_t value, const json::string_t&) { return Put(value); }
    bool string(json::string_t& value) { return Put(std::move(value)); }
    bool binary(json::binary_t& value) { return Put(json::binary(std::move(value))); }
    bool start_object(std::size_t) { return Open(json::object()); }
    bool key(json::string_t& key)
    {
        m_duplicate = !m_tree.Key(key) || m_duplicate;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(json::array()); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const json::exception& e)
    {
        m_error = e.what();
        return false;
    }

    bool Duplicate() const { return m_duplicate; }
    const std::string& Error() const { return m_error; }

private:
    bool Put(json&& value)
    {
        m_tree.Put(std::move(value));
        return true;
    }
    bool Open(json&& container)
    {
        m_tree.Open(std::move(container));
        return true;
    }
    bool Close()
    {
        m_tree.Close();
        return true;
    }

    JsonTreeBuilder m_tree;
    bool m_duplicate = false;
    std::string m_error;
};

// Stops the parser at the top-level "type": its value when it is a string, else empty.
class TypePeeker final : public nlohmann::json::json_sax_t {
public:
    std::string type;
    bool malformed = false;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t& value) override
    {
        if (m_atType) {
            type = value;
        }
        return Value();
    }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t& value) override
    {
        m_atType = m_depth == 1 && value == "type";
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override
    {
        malformed = true;
        return false;
    }

private:
    bool Value() { return !std::exchange(m_atType, false) && m_depth > 0; }
    bool Open()
    {
        if (std::exchange(m_atType, false)) {
            return false;   // a type that is no string
        }
        ++m_depth;
        return true;
    }
    bool Close() { return --m_depth > 0; }

    int m_depth = 0;
    bool m_atType = false;
};

// The parser's message, with the text it quotes ("last read: '...'") cut to size.
std::string ParseErrorMessage(std::string what)
{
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
    if (ScanJson(text, out)) {
        return true;
    }
    // Not plainly well-formed: nlohmann's parser reads it again and names the fault.
    out = nullptr;
    DocumentBuilder builder(out);
    nlohmann::json::sax_parse(text, &builder);
    if (!builder.Error().empty()) {
        // Syntax errors carry the line and column of the fault; a number too large for a double
        // ("1e400") comes as an out-of-range error from the same parser.
        problem = file + "#: malformed JSON: " + ParseErrorMessage(builder.Error());
        out = nullptr;
        return false;
    }
    if (builder.Duplicate()) {
        DuplicateKeyFinder finder;
        out = nlohmann::json::parse(text, [&finder](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            return finder(depth, event, parsed);
        });
        problem = file + "#" + finder.Duplicate();
        out = nullptr;
        return false;
    }
    return true;
}

bool PeekDocumentType(const std::string& file, std::string& type)
{
    type.clear();
    std::string text;
    std::string problem;
    if (!ReadBounded(file, text, problem)) {
        return false;
    }
    TypePeeker peeker;
    nlohmann::json::sax_parse(text, &peeker);
    type = std::move(peeker.type);
    return !peeker.malformed;
}

} // namespace Engine
