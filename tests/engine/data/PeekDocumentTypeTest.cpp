/*
 * Runs Engine::PeekDocumentType over a table of small JSON texts, each written to the same
 * temporary file, and compares both the return value and the type string it hands back. A last
 * call covers a file that does not exist.
 */
#include "support/TempDir.h"

#include "engine/data/JsonFile.h"

#include <gtest/gtest.h>

namespace {

TEST(PeekDocumentType, ReadsTheTopLevelTypeOnly)
{
    struct Case {
        const char* name;
        const char* text;
        bool readable;
        const char* type;
    };
    const Case cases[] = {
        {"type first", R"({"type": "Scene", "objects": []})", true, "Scene"},
        {"nested types are not the document's", R"({"objects": [{"type": "Box", "c": {"type": "X"}}], "type": "Scene"})", true, "Scene"},
        {"no type", R"({"objects": [{"type": "Box"}]})", true, ""},
        {"a type that is no string", R"({"type": {"name": "Scene"}, "x": 1})", true, ""},
        {"a number as type", R"({"type": 3})", true, ""},
        {"an array", R"([{"type": "Scene"}])", true, ""},
        {"malformed after the type", R"({"type": "Scene", "objects": [)", true, "Scene"},
        {"malformed before the type", R"({"objects": [}, "type": "Scene"})", false, ""},
        {"empty", "", false, ""},
    };
    TestSupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("doc.json", c.text);
        // Starts non-empty to prove that the call overwrites its output: a document without a
        // usable type, or one that fails, must give "" and not keep "stale".
        std::string type = "stale";
        EXPECT_EQ(Engine::PeekDocumentType(dir / "doc.json", type), c.readable);
        EXPECT_EQ(type, c.type);
    }
    std::string type;
    EXPECT_FALSE(Engine::PeekDocumentType(dir / "missing.json", type));
}

} // namespace
