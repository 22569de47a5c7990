// The preference store when the file will not take a write: read-only, full, or locked by another
// program. The game keeps its values, a set never waits, and the log says what happened once.
#include "engine/platform/PreferenceStore.h"

#include "engine/platform/Log.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using Engine::PreferenceStore;
using Engine::Testing::ReadFile;
using Engine::Testing::TempDir;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough that a loaded machine still gets there; only a fault makes the wait run out.
constexpr auto kGenerousWait = std::chrono::minutes(1);

// While alive, this thread (and the threads it starts) obeys file modes even when run as root,
// by dropping the capabilities that bypass them.
class FileModesApply {
public:
    FileModesApply()
    {
        // A user other than root already obeys file modes, so there is nothing to drop and nothing
        // to restore.
        if (geteuid() != 0) {
            m_active = true;
            return;
        }
        if (syscall(SYS_capget, &m_header, m_saved) != 0) {
            return;
        }
        // Version 3 of the capability interface splits the bits over two 32-bit entries. The three
        // capabilities cleared here have numbers below 32, so they are in the first entry.
        __user_cap_data_struct dropped[2] = {m_saved[0], m_saved[1]};
        // Only the effective set is reduced. The permitted set stays as it was, which is what
        // allows the destructor to raise the capabilities again.
        dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_active = syscall(SYS_capset, &m_header, dropped) == 0;
        m_restore = m_active;
    }
    ~FileModesApply()
    {
        if (m_restore) {
            syscall(SYS_capset, &m_header, m_saved);
        }
    }
    FileModesApply(const FileModesApply&) = delete;
    FileModesApply& operator=(const FileModesApply&) = delete;

    // False when the capabilities could not be read or dropped. File modes may then have no
    // effect, and a test relying on them has to skip.
    bool Active() const { return m_active; }

private:
    // A pid of 0 means the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_active = false;
    bool m_restore = false;
};

// Sets a file mode for the life of the object.
class ScopedMode {
public:
    ScopedMode(std::string path, mode_t mode) : m_path(std::move(path))
    {
        struct stat info{};
        EXPECT_EQ(stat(m_path.c_str(), &info), 0) << m_path;
        // Keeps the permission and special bits and drops the file type, which is part of st_mode
        // but not of a mode for chmod.
        m_old = info.st_mode & 07777;
        EXPECT_EQ(chmod(m_path.c_str(), mode), 0) << m_path;
    }
    ~ScopedMode() { chmod(m_path.c_str(), m_old); }
    ScopedMode(const ScopedMode&) = delete;
    ScopedMode& operator=(const ScopedMode&) = delete;

private:
    std::string m_path;
    mode_t m_old = 0;
};

// A plain second connection to the file, standing in for another program.
class OtherProgram {
public:
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    explicit OtherProgram(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &m_db), SQLITE_OK); }
    ~OtherProgram() { sqlite3_close(m_db); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    void Exec(const char* sql)
    {
        ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
    }

    // The stored value of `key` as text, or "(none)".
    std::string Read(const std::string& key)
    {
        sqlite3_stmt* stmt = nullptr;
        // Stays the answer when no row matches and also when the statement cannot be prepared, for
        // example because the table is missing.
        std::string result = "(none)";
        if (sqlite3_prepare_v2(m_db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                // The text belongs to the statement, so it is copied into the string before
                // finalize releases it.
                result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            }
        }
        sqlite3_finalize(stmt);
        return result;
    }

private:
    sqlite3* m_db = nullptr;
};

class PreferenceStoreTroubleTest : public ::testing::Test {
protected:
    // A store file as a previous run left it, closed cleanly.
    void SaveCoins(int coins)
    {
        // The local store closes when the method returns, so the file is complete before a caller
        // opens it again.
        PreferenceStore prefs;
        ASSERT_TRUE(prefs.Open(m_dir.Path()));
        prefs.SetInt("Coins", coins);
        prefs.SetString("Skin", "Ninja");
    }

    std::string File() const { return m_dir / "prefs.sqlite"; }

    // m_prefs opens a store whose lock another program then takes, in m_other.
    void OpenWhileAnotherProgramHoldsTheLock()
    {
        // The order matters: the store has to be open before the other connection takes the lock,
        // so that only its later writes meet it. BEGIN EXCLUSIVE keeps other writers out until
        // COMMIT.
        SaveCoins(1);
        ASSERT_TRUE(m_prefs.Open(m_dir.Path()));
        m_other = std::make_unique<OtherProgram>(File());
        m_other->Exec("BEGIN EXCLUSIVE");
    }

    TempDir m_dir;
    PreferenceStore m_prefs;
    // Declared last and so destroyed first: a lock still held is gone before m_prefs closes, and
    // the folder goes after both.
    std::unique_ptr<OtherProgram> m_other;
};

TEST_F(PreferenceStoreTroubleTest, AFileThatCannotBeWrittenStillGivesItsValues)
{
    struct Case {
        const char* name;
        bool folder; // make the folder read-only instead of the file
    };
    for (const Case c : {Case{"read-only file", false}, Case{"read-only folder", true}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        {
            PreferenceStore prefs;
            ASSERT_TRUE(prefs.Open(dir.Path()));
            prefs.SetInt("Coins", 40);
        }
        const std::string file = dir / "prefs.sqlite";
        const std::string before = ReadFile(file);
        {
            // A folder with mode 0555 can still be listed and entered, but no file can be created
            // in it, and SQLite keeps its write-ahead log beside the database. The objects are
            // destroyed in reverse order, so the capabilities are back before the old mode is
            // restored.
            ScopedMode mode(c.folder ? dir.Path() : file, c.folder ? 0555 : 0444);
            FileModesApply modes;
            if (!modes.Active()) {
                // Skipping returns from the whole test, not just from this case.
                GTEST_SKIP() << "cannot make file modes apply to this process";
            }
            Engine::Log::ScopedCapture capture;
            PreferenceStore prefs;
            // False here means that changes will not be saved. It does not mean that nothing was
            // read, as the value of 40 below shows.
            EXPECT_FALSE(prefs.Open(dir.Path())) << "changes cannot be saved";
            EXPECT_FALSE(prefs.IsOpen());
            EXPECT_EQ(prefs.GetInt("Coins"), 40) << "the saved values are used";
            prefs.SetInt("Coins", 41);
            prefs.SetString("Skin", "Pirate");
            EXPECT_EQ(prefs.GetInt("Coins"), 41) << "changes live in memory";
            prefs.Close();
            // Opening, two sets and the close together give one warning, so the sets do not report
            // the same cause again.
            ASSERT_EQ(capture.Entries().size(), 1u) << "one line for the whole run";
            EXPECT_EQ(capture.Entries()[0].level, Engine::Log::Level::Warning);
            EXPECT_TRUE(capture.Contains(file) && capture.Contains("not kept")) << capture.Entries()[0].message;
        }
        EXPECT_EQ(ReadFile(file), before) << "the file is left as it was";
        PreferenceStore later;
        // The mode is restored by now, so this store opens normally and shows that neither 41 nor
        // the skin reached the file.
        ASSERT_TRUE(later.Open(dir.Path()));
        EXPECT_EQ(later.GetInt("Coins"), 40);
        EXPECT_FALSE(later.HasKey("Skin"));
    }
}

// Limits every new connection to the pages its file has, so a write that needs another page
// fails the way a full disk does.
int LimitToCurrentPages(sqlite3* db, char**, const sqlite3_api_routines*)
{
    // SQLite does not lower the limit below the present size of the file, so asking for 1 page
    // freezes the file at the pages it has.
    sqlite3_exec(db, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

class ScopedFullDisk {
public:
    // Registers a hook that runs for each connection this process opens while the object lives. It
    // must therefore be created before the store under test is opened. The cast matches the
    // function type SQLite asks for.
    ScopedFullDisk() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&LimitToCurrentPages)); }
    // Cancels by the same function pointer; without this, stores in later tests would be limited
    // as well.
    ~ScopedFullDisk() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&LimitToCurrentPages)); }
    ScopedFullDisk(const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;
};

TEST_F(PreferenceStoreTroubleTest, AFullDiskIsNamedOnceAndTheFailuresAfterItAreCounted)
{
    struct Case {
        const char* name;
        bool recoverBeforeClose; // a small write fits again before the store closes
        const char* countLine;
    };
    const Case cases[] = {
        {"a write succeeds again", true, "4 more preference writes"},
        {"the store closes", false, "4 more preference writes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        {
            // The first session runs without the limit, so the file already has its table and the
            // Coins row when the page count is frozen.
            PreferenceStore prefs;
            ASSERT_TRUE(prefs.Open(dir.Path()));
            prefs.SetInt("Coins", 1);
        }
        ScopedFullDisk full;
        Engine::Log::ScopedCapture capture;
        PreferenceStore prefs;
        ASSERT_TRUE(prefs.Open(dir.Path()));
        // At 4096 bytes a page, 20000 bytes need about five more pages, which the frozen file
        // cannot get.
        const std::string big(20000, 'x');
        // Five writes fail in a row. The first, Big0, is named in the log at once; the other four
        // are only counted, which gives the "4 more" in the expected line.
        for (int i = 0; i < 5; ++i) {
            prefs.SetString("Big" + std::to_string(i), big);
        }
        EXPECT_EQ(prefs.GetString("Big4"), big) << "values stay in memory";
        ASSERT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(capture.Entries()[0].level, Engine::Log::Level::Error);
        EXPECT_TRUE(capture.Contains("disk is full") && capture.Contains("Big0")) << capture.Entries()[0].message;
        if (c.recoverBeforeClose) {
            // Replacing a small number fits in a page the file already has. This success ends the
            // run of failures and writes the count line.
            prefs.SetInt("Coins", 2);
            EXPECT_EQ(capture.Count(c.countLine), 1u);
            prefs.SetString("Big5", big);
            EXPECT_EQ(capture.Count("disk is full"), 2u) << "a new run of failures is named again";
        }
        prefs.Close();
        // In both cases the line appears once. After a recovery, Big5 is a run of a single failure
        // with nothing further to count, so Close adds no second line; without a recovery, Close
        // is what writes it.
        EXPECT_EQ(capture.Count(c.countLine), 1u);
        EXPECT_EQ(capture.Count("disk I/O error"), 0u);
    }
}

TEST_F(PreferenceStoreTroubleTest, ALockHeldElsewhereDelaysWritesButNeverLosesOne)
{
    OpenWhileAnotherProgramHoldsTheLock();
    PreferenceStore& prefs = m_prefs;
    OtherProgram& other = *m_other;
    Engine::Log::ScopedCapture capture;
    // These 49 sets return although the lock is held elsewhere; their values are readable at once
    // and wait to be written.
    for (int coins = 2; coins <= 50; ++coins) {
        prefs.SetInt("Coins", coins);
    }
    prefs.SetString("Skin", "Pirate");
    // The key has a saved value and a waiting one. The deletion comes last, so both must be gone
    // once the queue is written.
    prefs.DeleteKey("Skin");
    prefs.SetFloat("Volume", 0.5f);
    EXPECT_EQ(prefs.GetInt("Coins"), 50) << "reads see the latest set at once";
    EXPECT_FALSE(prefs.HasKey("Skin"));
    // A wait of zero just asks whether everything is written. The other connection still reads the
    // 1 saved before the lock was taken.
    EXPECT_FALSE(prefs.Flush(0ms)) << "the sets are waiting for the lock, not done";
    EXPECT_EQ(other.Read("Coins"), "1");

    // Frees the lock. Flush then waits until the queued changes are in the file, which is why the
    // reads come after it.
    other.Exec("COMMIT");
    EXPECT_TRUE(prefs.Flush(kGenerousWait));
    EXPECT_EQ(other.Read("Coins"), "50");
    EXPECT_EQ(other.Read("Skin"), "(none)");
    // 0.5 is exact in binary, so its text form is short and can be compared directly.
    EXPECT_EQ(other.Read("Volume"), "0.5");

    prefs.SetInt("Coins", 51);
    EXPECT_EQ(other.Read("Coins"), "51") << "with the queue empty, a set is on disk when it returns";
    EXPECT_TRUE(capture.Entries().empty()) << "a lock that frees in time is no failure";
}

TEST_F(PreferenceStoreTroubleTest, DeleteAllWaitingForTheLockKeepsOnlyTheLaterSets)
{
    OpenWhileAnotherProgramHoldsTheLock();
    PreferenceStore& prefs = m_prefs;
    OtherProgram& other = *m_other;
    prefs.SetInt("Early", 1);
    // Has to take effect in its place among the waiting changes: it removes the two saved values
    // and the earlier set, but not the set that follows it.
    prefs.DeleteAll();
    prefs.SetInt("Late", 2);
    other.Exec("COMMIT");
    EXPECT_TRUE(prefs.Flush(kGenerousWait));
    for (const char* key : {"Coins", "Skin", "Early"}) {
        EXPECT_EQ(other.Read(key), "(none)") << key;
    }
    EXPECT_EQ(other.Read("Late"), "2");
}

TEST_F(PreferenceStoreTroubleTest, CloseGivesUpOnALockHeldTooLongAndSaysSo)
{
    OpenWhileAnotherProgramHoldsTheLock();
    Engine::Log::ScopedCapture capture;
    m_prefs.SetInt("Coins", 2);
    m_prefs.SetString("Skin", "Pirate");
    // With no time to wait and the lock still held, the two waiting sets are given up, and the log
    // line reports that number.
    m_prefs.Close(0ms);
    EXPECT_EQ(m_prefs.GetInt("Coins"), 2) << "memory keeps the values";
    m_other->Exec("COMMIT");
    // The lock is free by now, yet the old value is still there, so the abandoned changes are not
    // written after Close.
    EXPECT_EQ(m_other->Read("Coins"), "1");
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].level, Engine::Log::Level::Error);
    EXPECT_TRUE(capture.Contains("2 preference changes were not saved") && capture.Contains(File()))
        << capture.Entries()[0].message;
}

} // namespace
