// Where the data directory resolves to, that it gets created, and how a failure is reported.
#include "engine/platform/DataDirectory.h"

#include "engine/platform/Log.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using Engine::DataDirectory;
using Engine::Testing::TempDir;
using Engine::Testing::WriteFile;
namespace fs = std::filesystem;

// Sets an environment variable for the scope of a test and puts the old value back.
class ScopedEnv {
public:
    // A null value unsets the variable instead of setting it. The object keeps only the name
    // pointer and uses it again on destruction, so the name must outlive it; the tests pass string
    // literals.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // The old value is copied into a string because the pointer from getenv may no longer hold
        // once setenv changes the environment.
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // The optional tells a variable that was unset from one that was set but empty: the first is
    // unset again, the second gets its empty value back.
    ~ScopedEnv() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class DataDirectoryTest : public ::testing::Test {
protected:
    // The override outlives a test body, so it is cleared here, which also covers a test that
    // stops at a failed ASSERT.
    void TearDown() override { DataDirectory::SetOverride(""); }
    TempDir m_dir;
};

TEST_F(DataDirectoryTest, ResolvesOverrideThenXdgThenHomeAndCreatesIt)
{
    const std::string root = m_dir.Path();
    struct Case {
        const char* name;
        std::string override;
        std::optional<std::string> xdg;
        std::string expected;
    };
    const Case cases[] = {
        {"override wins", root + "/over/ride/", root + "/xdg", root + "/over/ride"},
        {"xdg", "", root + "/xdg", root + "/xdg/fivefold"},
        {"relative xdg is ignored", "", std::string("relative/xdg"), root + "/home/.local/share/fivefold"},
        {"empty xdg", "", std::string(""), root + "/home/.local/share/fivefold"},
        {"no xdg", "", std::nullopt, root + "/home/.local/share/fivefold"},
    };
    // HOME points into the temporary folder, so the fallback cases do not create anything in the
    // real home.
    ScopedEnv home("HOME", (root + "/home").c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg ? c.xdg->c_str() : nullptr);
        // The environment is in place before this call, so a path resolved from here on sees this
        // case's variables.
        DataDirectory::SetOverride(c.override);
        EXPECT_EQ(DataDirectory::Path(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
        // Three cases resolve to the same folder under home. Removing it after each one means the
        // next is_directory check can pass only if Path() created the folder again.
        fs::remove_all(root + "/home");
    }
}

TEST_F(DataDirectoryTest, OverrideClearedGoesBackToTheEnvironment)
{
    ScopedEnv xdg("XDG_DATA_HOME", m_dir.Path().c_str());
    DataDirectory::SetOverride(m_dir / "custom");
    EXPECT_EQ(DataDirectory::Path(), m_dir / "custom");
    DataDirectory::SetOverride("");
    EXPECT_EQ(DataDirectory::Path(), m_dir / "fivefold");
}

TEST_F(DataDirectoryTest, FolderThatCannotBeCreatedGivesEmptyPathAndOneError)
{
    WriteFile(m_dir / "file", "not a folder");
    // The first path is itself a regular file; the second has a regular file where its parent
    // folder should be.
    for (const std::string& bad : {m_dir / "file", m_dir / "file/below"}) {
        SCOPED_TRACE(bad);
        Engine::Log::ScopedCapture capture;
        DataDirectory::SetOverride(bad);
        EXPECT_EQ(DataDirectory::Path(), "");
        EXPECT_EQ(DataDirectory::Path(), "") << "the failure is remembered";
        // Path() ran twice but one entry is expected, so the second call must neither retry aloud
        // nor log again. ASSERT guards the index below.
        ASSERT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(capture.Entries()[0].level, Engine::Log::Level::Error);
        EXPECT_TRUE(capture.Contains(bad));
    }
}

} // namespace
