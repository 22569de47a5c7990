/*
 * Compares ScanJson with nlohmann's parser, which serves as the reference. ScanJson returns true
 * when it has read the text itself, and false both for malformed text and for well-formed text
 * that it leaves to the parser. Reference supplies the parser's answer, and Exact turns both
 * results into strings so that differences in number kind or sign show up. The tests use a table
 * of small texts, repeated keys and finally the JSON files of an asset folder.
 */
#include "engine/data/JsonScanner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

using nlohmann::json;

// What nlohmann's strict parser makes of the text, or nothing when it refuses it.
std::optional<json> Reference(std::string_view text)
{
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return parsed;
}

// The value with the kind of every number (unsigned, signed, double) beside it; doubles are
// printed exactly enough to round-trip.
std::string Exact(const json& value)
{
    // Comparing json values directly would treat 1 and 1.0 as equal, and 0.0 and -0.0 too. With
    // the kind written out, [7, 1.5] becomes "[6:7,7:1.5,]", where 6 marks an unsigned number and
    // 7 a double.
    if (value.is_object()) {
        std::string out = "{";
        for (const auto& [key, member] : value.items()) {
            // The key is dumped as JSON, so quotes inside it are escaped and can't be confused
            // with the separators. The trailing comma does no harm, as the result is only
            // compared.
            out += json(key).dump() + ":" + Exact(member) + ",";
        }
        return out + "}";
    }
    if (value.is_array()) {
        std::string out = "[";
        for (const json& element : value) {
            out += Exact(element) + ",";
        }
        return out + "]";
    }
    return std::to_string(static_cast<int>(value.type())) + ":" + value.dump();
}

TEST(JsonScanner, GivesTheParsersDocumentOrStandsAside)
{
    enum class Expect {
        Same,       // scanned, and exactly what the parser makes of it
        Refused,    // malformed: the parser refuses it too
        Deferred,   // well-formed, but a form the scanner leaves to the parser
    };
    struct Case {
        const char* name;
        // A std::string with an explicit length can hold a zero byte: the text [1], zero, x has 5
        // bytes, while a C string would end after 3.
        std::string text;
        Expect expect;
    };
    // Many entries sit on either side of a limit. 18446744073709551615 is 2^64 - 1 and stays an
    // integer, while one more becomes a double. The bytes ED 9F BF are U+D7FF, the last code point
    // before the surrogates, and ED A0 80 would be U+D800, which is refused.
    const Case cases[] = {
        {"nested containers", R"( {"a": [1, {"b": []}, {}], "c": {"d": [[]]}} )", Expect::Same},
        {"scalars at the top", "\t\r\n\"x\" ", Expect::Same},
        {"literals", R"([true, false, null])", Expect::Same},
        {"integer kinds", R"([0, -0, 7, -7, 18446744073709551615, -9223372036854775808])", Expect::Same},
        {"integers beyond 64 bits become doubles", R"([18446744073709551616, -9223372036854775809])", Expect::Same},
        {"doubles", R"([1.5, -0.0, 0.1, 2.5E-3, 1e5, 1E+2, 123456789.123456789, 4.9e-324, 1.7976931348623157e308])", Expect::Same},
        {"simple escapes", R"(["a\"b\\c\/d\b\f\n\r\t", "\\"])", Expect::Same},
        {"UTF-8 of every length", "[\"\xC3\xA9\", \"\xE2\x82\xAC\", \"\xF0\x9F\x8E\xAF\", \"\xED\x9F\xBF\", \"\xF4\x8F\xBF\xBF\"]",
         Expect::Same},
        {"long keys and strings", R"({"a key longer than any short string": "and a value longer than that too"})", Expect::Same},
        {"empty", "", Expect::Refused},
        {"only space", "  \n", Expect::Refused},
        {"leading zero", "[01]", Expect::Refused},
        {"bare fraction", "[1.]", Expect::Refused},
        {"bare exponent", "[1e]", Expect::Refused},
        {"lone minus", "[-]", Expect::Refused},
        {"plus sign", "[+1]", Expect::Refused},
        {"not a number", "[NaN]", Expect::Refused},
        {"beyond a double", "[1e400]", Expect::Refused},
        {"comma before a bracket", "[1,]", Expect::Refused},
        {"comma before a brace", R"({"a": 1,})", Expect::Refused},
        {"missing comma", "[1 2]", Expect::Refused},
        {"missing colon", R"({"a" 1})", Expect::Refused},
        {"key that is no string", "{1: 2}", Expect::Refused},
        {"wrong closer", R"({"a": [1}])", Expect::Refused},
        {"unclosed", R"({"a": [1])", Expect::Refused},
        {"text after the document", "{} x", Expect::Refused},
        {"two documents", "{} {}", Expect::Refused},
        {"cut literal", "[tru]", Expect::Refused},
        {"unterminated string", R"(["abc)", Expect::Refused},
        {"control character in a string", "[\"a\tb\"]", Expect::Refused},
        {"unknown escape", R"(["\x"])", Expect::Refused},
        {"overlong UTF-8", "[\"\xC0\x80\"]", Expect::Refused},
        {"UTF-8 surrogate", "[\"\xED\xA0\x80\"]", Expect::Refused},
        {"UTF-8 beyond U+10FFFF", "[\"\xF4\x90\x80\x80\"]", Expect::Refused},
        {"cut UTF-8", "[\"\xE2\x82\"]", Expect::Refused},
        {"stray continuation byte", "[\"\x80\"]", Expect::Refused},
        {"zero byte after the document (the parser stops there)", std::string("[1]\0x", 5), Expect::Deferred},
        {"unicode escape", R"(["caf\u00e9"])", Expect::Deferred},
        {"byte order mark", "\xEF\xBB\xBF{}", Expect::Deferred},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a value that no case contains, so a scan that returns true without writing
        // its result fails the comparison.
        json scanned = "stale";
        const bool accepted = Engine::ScanJson(c.text, scanned);
        const std::optional<json> reference = Reference(c.text);
        // The two checks together tell the outcomes apart: Same needs both to accept, Refused
        // needs both to refuse, and Deferred needs the scanner to refuse what the parser accepts.
        EXPECT_EQ(accepted, c.expect == Expect::Same);
        EXPECT_EQ(reference.has_value(), c.expect != Expect::Refused);
        if (accepted && reference) {
            EXPECT_EQ(Exact(scanned), Exact(*reference));
        }
    }
}

// Keys have to be unique within one object only. The first text uses "b" in two sibling objects
// and is accepted; the second repeats it inside one object.
TEST(JsonScanner, StandsAsideForAKeyGivenTwice)
{
    json scanned;
    EXPECT_TRUE(Engine::ScanJson(R"({"a": {"b": 1}, "c": {"b": 2}})", scanned));
    EXPECT_FALSE(Engine::ScanJson(R"({"a": {"b": 1, "b": 2}})", scanned));
}

// Every authored document takes the quick path (none is left to the slow parser) and reads as
// the parser reads it.
TEST(JsonScanner, ReadsEveryAuthoredDocumentAsTheParserDoes)
{
    // Counted so that a folder without documents fails the test instead of passing with nothing
    // compared.
    std::size_t documents = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FIVEFOLD_ASSETS_DIR)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        // Binary mode keeps the bytes as they are in the file, with no conversion of line ends.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        json scanned;
        // ASSERT stops at the first document that is not scanned, since its result would be of no
        // use to the comparison below.
        ASSERT_TRUE(Engine::ScanJson(text.str(), scanned));
        EXPECT_EQ(Exact(scanned), Exact(json::parse(text.str())));
        ++documents;
    }
    EXPECT_GT(documents, 0u);
}

} // namespace
