// The preference store: values survive a reopen and a killed process, kinds stay apart, keys are
// data and never SQL, and a damaged file is set aside instead of stopping the game.
#include "engine/platform/PreferenceStore.h"

#include "engine/platform/Log.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::PreferenceStore;
using Engine::Testing::ReadFile;
using Engine::Testing::TempDir;
using Engine::Testing::WriteFile;
namespace fs = std::filesystem;

class PreferenceStoreTest : public ::testing::Test {
protected:
    // Reopens the file in a new store, as the next session of the game would.
    PreferenceStore& Reopen()
    {
        // Each store stays in the vector until the test ends. The vector holds pointers, so a
        // reference returned earlier stays valid when it grows. An earlier session is not closed
        // by this; a test that wants that calls Close itself.
        m_store.emplace_back(std::make_unique<PreferenceStore>());
        EXPECT_TRUE(m_store.back()->Open(m_dir.Path()));
        return *m_store.back();
    }

    // Declared before the stores, so it is destroyed after them and the folder outlives their open
    // files.
    TempDir m_dir;
    std::vector<std::unique_ptr<PreferenceStore>> m_store;
};

TEST_F(PreferenceStoreTest, ValuesOfEachKindSurviveReopen)
{
    // The length is given because the string contains a zero byte, at which construction from the
    // bare literal would stop after "a".
    const std::string binary("a\0b\xff\n\"'", 7);
    {
        PreferenceStore& prefs = Reopen();
        prefs.SetInt("Coins", 1234);
        prefs.SetInt("Min", INT_MIN);
        prefs.SetInt("Max", INT_MAX);
        prefs.SetFloat("Volume", 0.1f);
        prefs.SetFloat("Tiny", std::numeric_limits<float>::denorm_min());
        prefs.SetFloat("Infinite", -std::numeric_limits<float>::infinity());
        // SQLite stores a bound NaN as NULL, so this value needs care on its way through the file.
        prefs.SetFloat("NotANumber", std::nanf(""));
        prefs.SetString("SavedSkin_1", "Ninja");
        prefs.SetString("Empty", "");
        prefs.SetString("Binary", binary);
        prefs.SetString("Changed", "first");
        prefs.SetInt("Changed", 5); // a set replaces value and kind
        prefs.SetInt("Deleted", 1);
        prefs.DeleteKey("Deleted");
        prefs.Close();
        EXPECT_EQ(prefs.GetInt("Coins"), 1234) << "values stay readable in memory after Close";
    }
    PreferenceStore& prefs = Reopen();
    EXPECT_EQ(prefs.GetInt("Coins"), 1234);
    EXPECT_EQ(prefs.GetInt("Min"), INT_MIN);
    EXPECT_EQ(prefs.GetInt("Max"), INT_MAX);
    EXPECT_EQ(prefs.GetFloat("Volume"), 0.1f);
    EXPECT_EQ(prefs.GetFloat("Tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(prefs.GetFloat("Infinite"), -std::numeric_limits<float>::infinity());
    // NaN is not equal to itself, hence isnan. The default of 1.0f makes a lost value fail the
    // check instead of passing unnoticed.
    EXPECT_TRUE(std::isnan(prefs.GetFloat("NotANumber", 1.0f)));
    EXPECT_EQ(prefs.GetString("SavedSkin_1"), "Ninja");
    EXPECT_TRUE(prefs.HasKey("Empty"));
    // The default differs from the stored value, so an empty string that was saved is told apart
    // from a missing key.
    EXPECT_EQ(prefs.GetString("Empty", "default"), "");
    EXPECT_EQ(prefs.GetString("Binary"), binary);
    EXPECT_EQ(prefs.GetInt("Changed"), 5);
    EXPECT_EQ(prefs.GetString("Changed", "none"), "none");
    EXPECT_FALSE(prefs.HasKey("Deleted"));

    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("Coins"));
    // The first store is still open here, so the deletion must be in the file when DeleteAll
    // returns, without help from Close.
    EXPECT_FALSE(Reopen().HasKey("Coins")) << "DeleteAll reaches the file";
}

TEST_F(PreferenceStoreTest, GettingAnotherKindReturnsTheDefault)
{
    PreferenceStore& prefs = Reopen();
    prefs.SetInt("Int", 3);
    prefs.SetFloat("Float", 2.5f);
    // The text looks like a number on purpose: GetInt must give the default of -1 rather than
    // convert it to 7.
    prefs.SetString("String", "7");
    // The same checks run against the values just set and against a second store that read them
    // from the file, so the kind has to be saved along with the value.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in memory" : "after reopen");
        PreferenceStore& p = pass == 0 ? prefs : Reopen();
        EXPECT_EQ(p.GetFloat("Int", -1.0f), -1.0f);
        EXPECT_EQ(p.GetString("Int", "d"), "d");
        EXPECT_EQ(p.GetInt("Float", -1), -1);
        EXPECT_EQ(p.GetString("Float", "d"), "d");
        EXPECT_EQ(p.GetInt("String", -1), -1);
        EXPECT_EQ(p.GetFloat("String", -1.0f), -1.0f);
        EXPECT_EQ(p.GetInt("Missing", 9), 9);
        EXPECT_TRUE(p.HasKey("Int") && p.HasKey("Float") && p.HasKey("String"));
        EXPECT_FALSE(p.HasKey("Missing"));
    }
}

TEST_F(PreferenceStoreTest, KeysAndValuesAreDataNotSql)
{
    // Besides quotes that would end a statement early, the list has the LIKE wildcards, an empty
    // key and a key with a newline; each must work as an ordinary key.
    const std::vector<std::string> keys = {
        "x'); DROP TABLE prefs;--", "\"; DELETE FROM prefs; --", "a;b", "%", "_", "", "key with\nnewline",
    };
    {
        PreferenceStore& prefs = Reopen();
        prefs.SetInt("Plain", 1);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // The value contains its key, so two keys that were mixed up would show as a wrong
            // value.
            prefs.SetString(keys[i], keys[i] + " value'); DROP TABLE prefs;--");
        }
        prefs.DeleteKey("%"); // would match everything if it reached a LIKE
        prefs.Close();
    }
    PreferenceStore& prefs = Reopen();
    EXPECT_EQ(prefs.GetInt("Plain"), 1);
    EXPECT_FALSE(prefs.HasKey("%"));
    for (const std::string& key : keys) {
        if (key != "%") {
            EXPECT_EQ(prefs.GetString(key), key + " value'); DROP TABLE prefs;--") << "key: " << key;
        }
    }
}

// Writes a database with the given SQL, standing in for a file some other program left there.
void MakeDatabase(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Closes the connection so that the test can read the finished file before the store opens it.
    sqlite3_close(db);
}

TEST_F(PreferenceStoreTest, UnusableFileIsSetAsideAndDefaultsApply)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the makers capture nothing and get the path as
        // an argument.
        void (*make)(const std::string& path);
    };
    // Each maker leaves a prefs.sqlite that fails in its own way: not a database at all, a
    // database with ruined content, the right table name with other columns, and a valid database
    // without the table.
    const Case cases[] = {
        {"garbage bytes, and a stray wal that must not reach the new file",
         [](const std::string& path) {
             std::string bytes(5000, '\0');
             for (std::size_t i = 0; i < bytes.size(); ++i) {
                 // A fixed pattern, the same on each run. It starts with 7, 138, 18, so the file
                 // does not begin with the SQLite signature.
                 bytes[i] = static_cast<char>((i * 131 + 7) % 251);
             }
             WriteFile(path, bytes);
             WriteFile(path + "-wal", bytes);
         }},
        {"damaged pages",
         [](const std::string& path) {
             {
                 // The inner block destroys the store before the file is read, so the values have
                 // moved from the write-ahead log into the main file. The 400 values of 100 bytes
                 // make at least 40000 bytes, well over the three pages asserted below.
                 PreferenceStore prefs;
                 ASSERT_TRUE(prefs.Open(fs::path(path).parent_path().string()));
                 for (int i = 0; i < 400; ++i) {
                     prefs.SetString("Key" + std::to_string(i), std::string(100, 'v'));
                 }
             }
             std::string bytes = ReadFile(path);
             ASSERT_GT(bytes.size(), 3u * 4096u);
             // Overwrites the second and third blocks of 4096 bytes. The first keeps the database
             // header, so the file still looks like a database and the damage shows only when its
             // content is read.
             std::fill(bytes.begin() + 4096, bytes.begin() + 3 * 4096, '\x5a');
             WriteFile(path, bytes);
         }},
        {"preference table of another layout",
         [](const std::string& path) { MakeDatabase(path, "CREATE TABLE prefs(name TEXT, data BLOB)"); }},
        {"another program's database",
         [](const std::string& path) { MakeDatabase(path, "CREATE TABLE scores(player TEXT, points INTEGER)"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so the search for files set aside finds those of this case
        // alone.
        TempDir dir;
        const std::string path = dir / "prefs.sqlite";
        c.make(path);
        const std::string original = ReadFile(path);

        Engine::Log::ScopedCapture capture;
        PreferenceStore prefs;
        EXPECT_TRUE(prefs.Open(dir.Path()));
        EXPECT_EQ(prefs.GetInt("Coins", 7), 7);
        // Key1 was saved in the damaged file, so this shows that no part of such a file is taken
        // over.
        EXPECT_FALSE(prefs.HasKey("Key1"));

        std::vector<std::string> aside;
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            const std::string name = entry.path().filename().string();
            // Searching backwards from position 0 tests for a prefix. A write-ahead log may be set
            // aside under a similar name, so it is left out of the count.
            if (name.rfind("prefs.sqlite.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos) {
                aside.push_back(entry.path().string());
            }
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), original) << "the old file is kept as it was";
        ASSERT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(capture.Entries()[0].level, Engine::Log::Level::Warning);
        EXPECT_TRUE(capture.Contains(path) && capture.Contains(aside[0])) << capture.Entries()[0].message;

        prefs.SetInt("Coins", 8);
        prefs.Close();
        EXPECT_TRUE(prefs.Open(dir.Path()));
        EXPECT_EQ(prefs.GetInt("Coins"), 8) << "the fresh file works";
        // Still the one warning from the first Open, so the new file was accepted and not set
        // aside in turn.
        EXPECT_EQ(capture.Entries().size(), 1u);
    }
}

TEST_F(PreferenceStoreTest, MissingFolderKeepsValuesInMemory)
{
    Engine::Log::ScopedCapture capture;
    PreferenceStore prefs;
    // Open reports the failure, but the object stays usable: the sets and gets below work from
    // memory.
    EXPECT_FALSE(prefs.Open(m_dir / "missing"));
    EXPECT_FALSE(prefs.IsOpen());
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].level, Engine::Log::Level::Error);
    EXPECT_TRUE(capture.Contains(m_dir / "missing"));

    prefs.SetInt("Coins", 3);
    prefs.SetString("Name", "Player");
    EXPECT_EQ(prefs.GetInt("Coins"), 3);
    EXPECT_EQ(prefs.GetString("Name"), "Player");
    EXPECT_EQ(capture.Entries().size(), 1u) << "memory-only sets are not errors";
}

// The child sets values and is killed the moment the last set returns: no destructor, no close,
// no checkpoint. Every value must be in the file.
TEST_F(PreferenceStoreTest, SetValueSurvivesKillRightAfterTheCall)
{
    constexpr int kLast = 40;
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The store is created after the fork because an SQLite connection must not be carried
        // over into a child process.
        PreferenceStore prefs;
        if (!prefs.Open(m_dir.Path())) {
            // Leaves without running destructors. An ordinary return would go on into the test
            // framework in the child and remove the temporary folder that the parent still needs.
            _exit(1);
        }
        prefs.SetString("Skin", "Ninja");
        prefs.SetFloat("Volume", 0.75f);
        for (int i = 1; i <= kLast; ++i) {
            prefs.SetInt("Counter", i);
        }
        // SIGKILL cannot be caught, so no cleanup code runs after the last set. The line after it
        // is reached only if raising the signal fails.
        raise(SIGKILL);
        _exit(2);
    }
    int status = 0;
    // The child must be gone before the file is opened. The signal check that follows tells the
    // intended kill from exit code 1, where the store did not open, and from exit code 2.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    // A clean close of the last connection normally removes the write-ahead log, so finding it
    // shows that the values below are recovered from there.
    EXPECT_TRUE(fs::exists(m_dir / "prefs.sqlite-wal")) << "killed before any checkpoint";

    PreferenceStore& prefs = Reopen();
    EXPECT_EQ(prefs.GetInt("Counter"), kLast);
    EXPECT_EQ(prefs.GetString("Skin"), "Ninja");
    EXPECT_EQ(prefs.GetFloat("Volume"), 0.75f);
}

} // namespace
