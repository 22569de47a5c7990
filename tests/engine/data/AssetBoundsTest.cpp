/*
 * Builds small asset folders in a temporary directory and checks what validation and loading
 * refuse, and how they word it. Most tests write JSON documents, then compare the lines returned
 * by ValidateAssets; those on long values and symbolic links also open an AssetStore on the same
 * root, so both routes must reject the same content. The picture and sound loaders are tried
 * directly with paths that leave their folders. The test of Quoted needs neither files nor
 * registered types, so it does without the fixture.
 */
#include "DataTestTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Quoted.h"
#include "engine/data/Validator.h"
#include "engine/platform/Log.h"
#include "engine/render/Texture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Engine;
using namespace DataTest;
using TestSupport::TempDir;

namespace {

const std::string Fixture = std::string(FIVEFOLD_TEST_DATA_DIR) + "/assets-fixture";
// A valid document, written both inside and outside the asset folder, so that only its location
// can decide whether it loads.
const std::string Rifle = R"({"type": "WeaponData", "m_Title": "Rifle"})";

// GoogleTest builds a new fixture for each test, so each gets its own temporary directory, and the
// data types are registered before any document naming them is read.
class AssetBounds : public ::testing::Test {
protected:
    void SetUp() override { Register(); }
    TempDir dir;
    // One level below the temporary directory, which leaves room beside it for files that exist
    // but lie outside the asset folder.
    std::string Root() const { return dir / "assets"; }
};

// The start must match from the first character; the part may occur anywhere in that same line. An
// empty list gives false.
bool HasLine(const std::vector<std::string>& lines, const std::string& start, const std::string& part)
{
    for (const std::string& line : lines) {
        if (line.rfind(start, 0) == 0 && line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(QuotedValue, ShortValuesStayWholeAndLongOnesAreCutWithTheirLength)
{
    struct Case {
        const char* name;
        std::string value;
        std::string expected;
    };
    // The limit is 200, as one character more is reported as 201. It counts bytes: in the
    // multi-byte case 199 letters are followed by three two-byte characters, so byte 200 is the
    // first half of one, and the cut falls back to 199 letters while the length reads 202.
    const std::string limit(QuotedValueLimit, 'a');
    const Case cases[] = {
        {"short", "Rifle", "'Rifle'"},
        {"exactly at the limit", limit, "'" + limit + "'"},
        {"one past the limit", limit + "b", "'" + limit + "…' (201 characters)"},
        {"huge", std::string(50 * 1024 * 1024, 'k'), "'" + std::string(QuotedValueLimit, 'k') + "…' (52428800 characters)"},
        // A cut never splits a UTF-8 sequence, and the length counts characters, not bytes.
        {"multi-byte characters", std::string(QuotedValueLimit - 1, 'a') + "ééé", "'" + std::string(QuotedValueLimit - 1, 'a') + "…' (202 characters)"},
        {"control characters", "a\nb\tc\x01", "'a\\nb\\tc\\x01'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Quoted(c.value), c.expected);
    }
}

// Whatever an author writes, an error line stays a line: a long key, name or path is cut.
TEST_F(AssetBounds, ErrorLinesQuoteLongValuesCut)
{
    struct Case {
        const char* name;
        std::string document;
        const char* expected;
    };
    const std::string huge(64 * 1024, 'x');
    const Case cases[] = {
        {"unknown field", R"({"type": "WeaponData", ")" + huge + R"(": 1})", "unknown field 'xxxx"},
        {"duplicate key", R"({"type": "WeaponData", ")" + huge + R"(": 1, ")" + huge + R"(": 2})", "appears more than once"},
        {"enum value", R"({"type": "WeaponData", "m_Mood": ")" + huge + R"("})", "is not a value of Mood"},
        {"asset path", R"({"type": "Loadout", "m_Primary": {"asset": ")" + huge + R"("}})", "no asset 'xxxx"},
        {"unknown type", R"({"type": ")" + huge + R"("})", "unknown data asset type 'xxxx"},
        {"parse error", R"({"type": "WeaponData", "m_Title": ")" + huge + "\n", "malformed JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Overwrites the same file for each case, so the folder holds one document and must give
        // exactly one problem.
        dir.Write("assets/Broken.json", c.document);
        const std::vector<std::string> problems = ValidateAssets(Root());
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0].substr(0, 300);
        // This ending comes from the shortened form, so it proves that the long value was quoted
        // and cut, not just left out. The failure text is itself clipped to 300 characters, in
        // case the cut did not happen.
        EXPECT_NE(problems[0].find("characters)"), std::string::npos) << problems[0].substr(0, 300);
        EXPECT_LT(problems[0].size(), 1000u);

        // The same document now goes through the runtime loader, which must return null and log
        // instead of returning a list. Even the Loadout whose only fault is a missing reference
        // fails as a whole.
        AssetStore runtime(Root());
        Log::ScopedCapture log;
        EXPECT_EQ(runtime.LoadAsset("Broken"), nullptr);
        // Without an entry the loop below would pass with nothing checked.
        ASSERT_FALSE(log.Entries().empty());
        for (const auto& entry : log.Entries()) {
            EXPECT_LT(entry.message.size(), 1000u);
        }
    }
}

// A symbolic link may rename a file inside the folder, never bring one in from outside.
TEST_F(AssetBounds, LinksThatLeadOutOfTheFolderAreRefused)
{
    struct Case {
        const char* name;
        const char* target;   // relative to the temp folder
        bool loads;
    };
    const Case cases[] = {
        {"link to a file inside", "assets/Weapons/Rifle.json", true},
        {"link to a file outside", "Outside.json", false},
        {"link to a folder outside", "Elsewhere", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the links of the previous case as well. remove_all deletes a link itself and does
        // not follow it, so the files outside stay untouched.
        std::filesystem::remove_all(Root());
        dir.Write("assets/Weapons/Rifle.json", Rifle);
        dir.Write("Outside.json", Rifle);
        dir.Write("Elsewhere/Rifle.json", Rifle);
        dir.Write("assets/Kit.json", R"({"type": "Loadout", "m_Primary": {"asset": "Linked/Rifle"}})");
        const bool folder = std::string(c.target) == "Elsewhere";
        std::filesystem::create_directories(Root() + "/Linked");
        if (folder) {
            // The link needs the name of the directory just made, which can be removed here
            // because it is still empty.
            std::filesystem::remove(Root() + "/Linked");
            std::filesystem::create_directory_symlink(dir / c.target, Root() + "/Linked");
        } else {
            std::filesystem::create_symlink(dir / c.target, Root() + "/Linked/Rifle.json");
        }

        AssetStore store(Root());
        Log::ScopedCapture log;
        // Three ways to reach the linked file: through a reference in another asset, by its own
        // path, and by listing its folder. A refused link must close all of them, and the asset
        // holding the reference then fails too.
        EXPECT_EQ(store.Load<Loadout>("Kit") != nullptr, c.loads);
        EXPECT_EQ(store.Load<WeaponData>("Linked/Rifle") != nullptr, c.loads);
        EXPECT_EQ(store.LoadAll<WeaponData>("Linked").size(), c.loads ? 1u : 0u);
        const std::vector<std::string> problems = ValidateAssets(Root());
        if (c.loads) {
            // The streamed text is evaluated only when the check fails, so the first element is
            // not read from an empty list.
            EXPECT_TRUE(problems.empty()) << problems[0];
        } else {
            // The problem is reported at the field that refers to the file, as file, '#', JSON
            // path and message.
            EXPECT_TRUE(HasLine(problems, Root() + "/Kit.json#/m_Primary: ", "leads out of the asset folder through a symbolic link"));
        }
    }
}

// The loaders behind pictures and sounds open nothing outside their folders either.
TEST_F(AssetBounds, PicturesAndSoundsOutsideTheirFoldersAreNotOpened)
{
    // Exists on disk, so a null result for the paths leading to it cannot be explained by a
    // missing file.
    dir.Write("secret.png", "not a picture");
    AudioClips::AddSearchPath(dir / "sounds");
    const std::string outside[] = {"../secret.png", "/etc/passwd", dir / "secret.png", "UI\\Coin.png"};
    for (const std::string& path : outside) {
        SCOPED_TRACE(path);
        Log::ScopedCapture log;
        EXPECT_EQ(Texture::Load(path), nullptr);
        EXPECT_EQ(AudioClips::Find(path), nullptr);
        EXPECT_EQ(log.Count("Cannot read the image: the path"), 1u);   // refused before any file is read
        // One line from each loader; the image line matched above is one of the two.
        EXPECT_EQ(log.Count("the path"), 2u);
    }
}

// Input data names axes and buttons that the input map must define, and keys SDL must know.
TEST_F(AssetBounds, InputBindingsNameWhatTheInputMapDefines)
{
    // Two key names are misspelt on purpose, and no axis "Mouse Y" is defined. The last case
    // relies on that gap: it leaves out the look settings, so their default vertical axis is
    // reported.
    const std::string map = R"({"type": "InputMap",
        "m_Axes": [{"m_Name": "Horizontal", "m_PositiveKeys": ["D", "Rigth"]}, {"m_Name": "Vertical"}, {"m_Name": "Mouse X"}],
        "m_Buttons": [{"m_Name": "Jump", "m_Keys": ["Space", "Spcae"]}]})";
    struct Case {
        const char* name;
        std::string layout;                  // empty: no touch layout
        std::vector<std::string> expected;   // after "<root>/Input/"
    };
    const Case cases[] = {
        {"unknown key names", "",
         {"InputMap.json#/m_Axes/0/m_PositiveKeys/1: SDL knows no key 'Rigth'",
          "InputMap.json#/m_Buttons/0/m_Keys/1: SDL knows no key 'Spcae'"}},
        {"touch names the map defines", R"({"type": "TouchLayout", "m_Look": {"m_VerticalAxis": "Mouse X"},
                                            "m_Buttons": [{"m_Name": "Jump"}]})", {}},
        {"touch names nothing defines", R"({"type": "TouchLayout", "m_Joystick": {"m_VerticalAxis": "Vertcal"},
                                            "m_Buttons": [{"m_Name": "Jump"}, {"m_Name": "Fire1"}]})",
         {"TouchLayout.json#/m_Buttons/1/m_Name: Input/InputMap defines no button 'Fire1'",
          "TouchLayout.json#/m_Joystick/m_VerticalAxis: Input/InputMap defines no axis 'Vertcal'",
          // the default look axes
          "TouchLayout.json#/m_Look/m_VerticalAxis: Input/InputMap defines no axis 'Mouse Y'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the touch layout of an earlier case, so that a case without one really has none.
        std::filesystem::remove_all(Root());
        dir.Write("assets/Input/InputMap.json", map);
        if (!c.layout.empty()) {
            dir.Write("assets/Input/TouchLayout.json", c.layout);
        }
        std::vector<std::string> problems;
        for (const std::string& line : ValidateAssets(Root())) {
            // The misspelt keys are in the map for every case, so their lines are kept only where
            // no layout is given, which is the case that expects them.
            if (line.find("SDL knows no key") == std::string::npos || c.layout.empty()) {
                // Counts on every line beginning with the input folder's path, which holds because
                // no other folder has files here. The comparison below is exact, so the order of
                // the problems matters too.
                problems.push_back(line.substr((Root() + "/Input/").size()));
            }
        }
        EXPECT_EQ(problems, c.expected);
    }
}
