#include "engine/platform/PreferenceStore.h"

#include "engine/platform/Log.h"

#include <sqlite3.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace Engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.sqlite";
// Open may wait for the lock: it runs once, before the first frame. Writes never wait; a change
// that finds the lock taken is retried by the writer thread at this interval.
constexpr int kOpenBusyTimeoutMs = 1000;
constexpr auto kRetryInterval = std::chrono::milliseconds(25);

enum class Access {
    ReadWrite,
    ReadOnly,  // the file (or its folder) cannot be written: read it through the WAL as usual
    Immutable, // not even the WAL index can be made: read the main file alone
};

enum class OpenResult {
    Ok,
    Unusable, // the file is there but is not a sound preference database: set it aside
    Failed,   // the file could not be opened or written (permissions, disk, locks): leave it alone
};

bool IsDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool IsBusy(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// A full disk reaches us as SQLITE_FULL while the WAL grows, but as an I/O error when the WAL
// index (-shm) cannot be extended; the OS error tells them apart.
bool IsDiskFull(int code, int osError)
{
    const int primary = code & 0xff;
    return primary == SQLITE_FULL || (primary == SQLITE_IOERR && (osError == ENOSPC || osError == EDQUOT));
}

// Failures after which the file may still be readable.
bool MayBeReadable(int code, int osError)
{
    const int primary = code & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_CANTOPEN ||
           IsDiskFull(code, osError);
}

// `path` as an SQLite URI with the given query; only these three characters mean something there.
std::string FileUri(const std::string& path, const char* query)
{
    std::string uri = "file:";
    for (const char c : path) {
        switch (c) {
        case '%': uri += "%25"; break;
        case '?': uri += "%3f"; break;
        case '#': uri += "%23"; break;
        default: uri += c;
        }
    }
    return uri + query;
}

// Runs one statement without parameters and hands each row to `onRow`.
template <typename OnRow>
int Run(sqlite3* db, const char* sql, OnRow&& onRow)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            onRow(stmt);
        }
        if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return rc;
}

int Run(sqlite3* db, const char* sql)
{
    return Run(db, sql, [](sqlite3_stmt*) {});
}

std::string ColumnString(sqlite3_stmt* stmt, int column)
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

// SQLite binds a null pointer as NULL, and an empty string_view may carry one.
const char* Bytes(std::string_view text) { return text.data() ? text.data() : ""; }

std::string UtcStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Renames the database and its WAL companions so that a fresh file can take its place. A leftover
// -wal would be replayed into the new file, so a companion that cannot be moved is deleted.
bool MoveAside(const std::string& path, std::string& newPath, std::string& error)
{
    const std::string base = path + ".corrupt-" + UtcStamp();
    newPath = base;
    std::error_code ec;
    for (int n = 2; fs::exists(newPath, ec) || fs::exists(newPath + "-wal", ec); ++n) {
        newPath = base + "-" + std::to_string(n);
    }
    fs::rename(path, newPath, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string companion = path + suffix;
        if (!fs::exists(companion, ec)) {
            continue;
        }
        fs::rename(companion, newPath + suffix, ec);
        if (ec) {
            fs::remove(companion, ec);
        }
        if (ec) {
            error = "cannot remove " + companion + ": " + ec.message();
            return false;
        }
    }
    return true;
}

} // namespace

struct PreferenceStore::Database {
    // A change waiting for the lock: the new value, or none for a deleted key.
    using ChangeMap = std::map<std::string, std::optional<Value>, std::less<>>;

    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* clear = nullptr;
    std::string path;
    bool mayBeReadable = false; // Open failed in a way that still lets the file be read

    // The connection belongs to the main thread while nothing waits for the lock; once a change
    // is pending, every later one queues behind it (so the order holds) and the connection
    // belongs to the writer until the queue is empty. `mutex` guards everything below.
    std::mutex mutex;
    std::condition_variable changed;
    std::thread writer;
    ChangeMap pending;
    bool clearPending = false; // DeleteAll waits for the lock: it goes before `pending`
    bool writing = false;      // the writer has a batch in hand
    bool stopping = false;
    // A failed write logs one line; the ones after it are only counted until a write succeeds.
    bool failing = false;
    int failedSinceLogged = 0;

    ~Database()
    {
        Stop();
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_finalize(clear);
        sqlite3_close_v2(db);
    }

    // Why `code` failed, in words a player can act on.
    std::string Describe(int code) const
    {
        if (!db) {
            return "out of memory";
        }
        if (IsDiskFull(code, sqlite3_system_errno(db))) {
            return "the disk is full";
        }
        if (IsBusy(code)) {
            return "another program holds the file's lock";
        }
        // A rollback after the failure leaves no message of its own.
        return sqlite3_extended_errcode(db) == code ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    }

    // Opens, checks and loads the file into `values` (left alone unless it returns Ok).
    OpenResult Open(const std::string& filePath, Access access, ValueMap& values, std::string& error);

    // Main thread: writes one change (a null `value` deletes `key`; `clearAll` deletes every key)
    // now, or queues it when the lock is taken or earlier changes still wait.
    void Write(std::string_view key, const Value* value, bool clearAll);
    bool Flush(std::chrono::milliseconds maxWait);
    // Ends the writer; changes still pending are dropped and counted in the result.
    std::size_t Stop();

private:
    bool HasQueue() const { return clearPending || !pending.empty() || writing; }
    int Step(sqlite3_stmt* stmt);
    int Apply(std::string_view key, const Value* value);
    int Commit(bool clearAll, const ChangeMap& changes);
    void RunWriter();
    void NoteSuccess();
    void NoteFailure(std::string_view what, int code, std::size_t count);
};

OpenResult PreferenceStore::Database::Open(const std::string& filePath, Access access, ValueMap& values,
                                           std::string& error)
{
    auto fail = [&](int rc) {
        mayBeReadable = db && MayBeReadable(rc, sqlite3_system_errno(db));
        error = Describe(rc);
        return IsDamage(rc) ? OpenResult::Unusable : OpenResult::Failed;
    };

    path = filePath;
    int rc = SQLITE_OK;
    if (access == Access::ReadWrite) {
        rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    } else {
        const std::string uri = FileUri(path, access == Access::Immutable ? "?mode=ro&immutable=1" : "?mode=ro");
        rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    }
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
    if (access == Access::ReadWrite && sqlite3_db_readonly(db, "main") == 1) {
        mayBeReadable = true;
        error = "the file is read-only";
        return OpenResult::Failed;
    }

    // The first read of the file: garbage shows up here as "not a database".
    std::string check;
    rc = Run(db, "PRAGMA quick_check", [&](sqlite3_stmt* stmt) {
        if (check.empty()) {
            check = ColumnString(stmt, 0);
        }
    });
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    if (check != "ok") {
        error = "integrity check failed: " + check;
        return OpenResult::Unusable;
    }

    std::vector<std::string> columns;
    int keyPrimary = 0;
    rc = Run(db, "SELECT name, pk FROM pragma_table_info('prefs')", [&](sqlite3_stmt* stmt) {
        columns.push_back(ColumnString(stmt, 0));
        if (columns.back() == "key") {
            keyPrimary = sqlite3_column_int(stmt, 1);
        }
    });
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    int tableCount = 0;
    rc = Run(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'",
             [&](sqlite3_stmt* stmt) { tableCount = sqlite3_column_int(stmt, 0); });
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    if (columns.empty() && tableCount > 0) {
        error = "it holds other tables and no preferences";
        return OpenResult::Unusable;
    }
    if (!columns.empty() && (columns != std::vector<std::string>{"key", "kind", "value"} || keyPrimary != 1)) {
        error = "the preference table has another layout";
        return OpenResult::Unusable;
    }

    if (access == Access::ReadWrite) {
        // WAL keeps a commit to one synced append; FULL syncs it before the set returns. Should
        // the file system refuse WAL, the default rollback journal with FULL is just as durable.
        const char* setup[] = {
            "PRAGMA journal_mode = WAL",
            "PRAGMA synchronous = FULL",
            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
        };
        for (const char* sql : setup) {
            if ((rc = Run(db, sql)) != SQLITE_OK) {
                return fail(rc);
            }
        }
    }

    ValueMap loaded;
    int skipped = 0;
    const char* selectSql = columns.empty() ? "SELECT NULL, NULL, NULL WHERE 0" : "SELECT key, kind, value FROM prefs";
    rc = Run(db, selectSql, [&](sqlite3_stmt* stmt) {
        const sqlite3_int64 kind = sqlite3_column_int64(stmt, 1);
        const int type = sqlite3_column_type(stmt, 2);
        std::string key = ColumnString(stmt, 0);
        if (kind == 0 && type == SQLITE_INTEGER) {
            const sqlite3_int64 value = sqlite3_column_int64(stmt, 2);
            if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
                loaded.insert_or_assign(std::move(key), Value(std::in_place_index<0>, static_cast<int>(value)));
                return;
            }
        } else if (kind == 1 && type == SQLITE_NULL) {
            // SQLite stores a NaN as NULL.
            const float nan = std::numeric_limits<float>::quiet_NaN();
            loaded.insert_or_assign(std::move(key), Value(std::in_place_index<1>, nan));
            return;
        } else if (kind == 1 && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            const double value = sqlite3_column_double(stmt, 2);
            if (std::isinf(value) || std::fabs(value) <= FLT_MAX) {
                loaded.insert_or_assign(std::move(key), Value(std::in_place_index<1>, static_cast<float>(value)));
                return;
            }
        } else if (kind == 2 && (type == SQLITE_TEXT || type == SQLITE_BLOB)) {
            loaded.insert_or_assign(std::move(key), Value(std::in_place_index<2>, ColumnString(stmt, 2)));
            return;
        }
        ++skipped;
    });
    if (rc != SQLITE_OK) {
        return fail(rc);
    }

    if (access == Access::ReadWrite) {
        const char* upsertSql =
            "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
            "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
        if ((rc = sqlite3_prepare_v2(db, upsertSql, -1, &upsert, nullptr)) != SQLITE_OK ||
            (rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &remove, nullptr)) != SQLITE_OK ||
            (rc = sqlite3_prepare_v2(db, "DELETE FROM prefs", -1, &clear, nullptr)) != SQLITE_OK) {
            return fail(rc);
        }
        // From here on a write that finds the lock taken queues instead of stalling the frame.
        sqlite3_busy_timeout(db, 0);
    }

    if (skipped > 0) {
        Log::Warning("Ignored {0} unreadable preference entries in {1}", skipped, path);
    }
    values = std::move(loaded);
    return OpenResult::Ok;
}

int PreferenceStore::Database::Step(sqlite3_stmt* stmt)
{
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int PreferenceStore::Database::Apply(std::string_view key, const Value* value)
{
    if (!value) {
        sqlite3_bind_text64(remove, 1, Bytes(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        return Step(remove);
    }
    sqlite3_bind_text64(upsert, 1, Bytes(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(upsert, 2, static_cast<int>(value->index()));
    if (const int* number = std::get_if<0>(value)) {
        sqlite3_bind_int(upsert, 3, *number);
    } else if (const float* real = std::get_if<1>(value)) {
        sqlite3_bind_double(upsert, 3, *real);
    } else {
        const std::string& text = std::get<2>(*value);
        sqlite3_bind_text64(upsert, 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    return Step(upsert);
}

// One transaction for a whole batch: either all of it is on disk or none of it.
int PreferenceStore::Database::Commit(bool clearAll, const ChangeMap& changes)
{
    int rc = Run(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) {
        return rc;
    }
    if (clearAll) {
        rc = Step(clear);
    }
    for (auto it = changes.begin(); rc == SQLITE_OK && it != changes.end(); ++it) {
        rc = Apply(it->first, it->second ? &*it->second : nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = Run(db, "COMMIT");
    }
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) {
        Run(db, "ROLLBACK");
    }
    return rc;
}

void PreferenceStore::Database::NoteSuccess()
{
    if (failing && failedSinceLogged > 0) {
        Log::Warning("{0} more preference writes to {1} failed before this one succeeded", failedSinceLogged, path);
    }
    failing = false;
    failedSinceLogged = 0;
}

void PreferenceStore::Database::NoteFailure(std::string_view what, int code, std::size_t count)
{
    if (failing) {
        failedSinceLogged += static_cast<int>(count);
        return;
    }
    failing = true;
    failedSinceLogged = static_cast<int>(count) - 1;
    Log::Error("Cannot save {0} to {1}: {2}", what, path, Describe(code));
}

void PreferenceStore::Database::Write(std::string_view key, const Value* value, bool clearAll)
{
    std::lock_guard lock(mutex);
    if (!HasQueue()) {
        const int rc = clearAll ? Step(clear) : Apply(key, value);
        if (rc == SQLITE_OK) {
            NoteSuccess();
            return;
        }
        if (!sqlite3_get_autocommit(db)) {
            Run(db, "ROLLBACK");
        }
        if (!IsBusy(rc)) {
            const std::string what = clearAll ? std::string("the cleared preferences")
                                              : fmt::format("preference \"{0}\"", key);
            NoteFailure(what, rc, 1);
            return;
        }
    }
    if (clearAll) {
        pending.clear();
        clearPending = true;
    } else {
        std::optional<Value> change;
        if (value) {
            change = *value;
        }
        const auto it = pending.find(key);
        if (it != pending.end()) {
            it->second = std::move(change);
        } else {
            pending.emplace(std::string(key), std::move(change));
        }
    }
    if (!writer.joinable()) {
        writer = std::thread([this] { RunWriter(); });
    }
    changed.notify_all();
}

void PreferenceStore::Database::RunWriter()
{
    std::unique_lock lock(mutex);
    while (true) {
        changed.wait(lock, [&] { return stopping || clearPending || !pending.empty(); });
        if (stopping) {
            return;
        }
        ChangeMap batch;
        batch.swap(pending);
        const bool clearAll = std::exchange(clearPending, false);
        writing = true;
        lock.unlock();
        const int rc = Commit(clearAll, batch);
        lock.lock();
        writing = false;
        if (rc == SQLITE_OK) {
            NoteSuccess();
        } else if (IsBusy(rc)) {
            // Put the batch back under anything newer: a later DeleteAll supersedes it whole,
            // and a later change of a key wins over the one in the batch.
            if (!clearPending) {
                clearPending = clearAll;
                pending.merge(batch);
            }
            changed.notify_all();
            changed.wait_for(lock, kRetryInterval, [&] { return stopping; });
            continue;
        } else {
            NoteFailure("preferences", rc, batch.size() + (clearAll ? 1 : 0));
        }
        changed.notify_all();
    }
}

bool PreferenceStore::Database::Flush(std::chrono::milliseconds maxWait)
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, maxWait, [&] { return !HasQueue(); });
}

std::size_t PreferenceStore::Database::Stop()
{
    std::unique_lock lock(mutex);
    stopping = true;
    changed.notify_all();
    lock.unlock();
    if (writer.joinable()) {
        writer.join();
    }
    lock.lock();
    const std::size_t dropped = pending.size() + (clearPending ? 1 : 0);
    pending.clear();
    clearPending = false;
    if (failedSinceLogged > 0) {
        Log::Warning("{0} more preference writes to {1} failed", failedSinceLogged, path);
        failedSinceLogged = 0;
    }
    return dropped;
}

PreferenceStore& PreferenceStore::Instance()
{
    static PreferenceStore instance;
    return instance;
}

PreferenceStore::PreferenceStore() = default;

PreferenceStore::~PreferenceStore() { Close(); }

bool PreferenceStore::Open(const std::string& directory)
{
    Close();
    if (directory.empty()) {
        Log::Error("Preferences are kept in memory only: there is no data directory");
        return false;
    }
    const std::string path = (fs::path(directory) / kFileName).string();

    std::string error;
    auto database = std::make_unique<Database>();
    OpenResult result = database->Open(path, Access::ReadWrite, m_values, error);
    if (result == OpenResult::Unusable) {
        database.reset(); // closes the handle before the file moves
        std::string newPath;
        std::string moveError;
        if (!MoveAside(path, newPath, moveError)) {
            Log::Error("Preference file {0} is unusable ({1}) and cannot be moved aside ({2}); preferences are "
                       "kept in memory only",
                       path, error, moveError);
            return false;
        }
        Log::Warning("Preference file {0} is unusable ({1}); moved it to {2} and started a new one", path, error,
                     newPath);
        database = std::make_unique<Database>();
        result = database->Open(path, Access::ReadWrite, m_values, error);
    }
    if (result == OpenResult::Failed && database->mayBeReadable) {
        database.reset();
        return OpenReadOnly(path, error);
    }
    if (result != OpenResult::Ok) {
        Log::Error("Cannot open preference file {0}: {1}; preferences are kept in memory only", path, error);
        return false;
    }
    m_database = std::move(database);
    m_filePath = path;
    return true;
}

// The saved values still count when the file cannot take changes: load them, keep later changes
// in memory. Without a WAL index the main file alone is read, missing only what a crash left in
// the WAL.
bool PreferenceStore::OpenReadOnly(const std::string& path, const std::string& writeError)
{
    std::string readError;
    for (const Access access : {Access::ReadOnly, Access::Immutable}) {
        Database database;
        if (database.Open(path, access, m_values, readError) == OpenResult::Ok) {
            Log::Warning("Preference file {0} cannot be written ({1}); its values are used, but changes are not "
                         "kept after this run",
                         path, writeError);
            return false;
        }
    }
    Log::Error("Cannot open preference file {0}: {1}, and reading it failed too ({2}); preferences are kept in "
               "memory only",
               path, writeError, readError);
    return false;
}

void PreferenceStore::Close(std::chrono::milliseconds maxWait)
{
    if (m_database) {
        m_database->Flush(maxWait);
        if (const std::size_t lost = m_database->Stop(); lost > 0) {
            Log::Error("{0} preference changes were not saved to {1}: another program held the file's lock", lost,
                       m_filePath);
        }
    }
    m_database.reset();
    m_filePath.clear();
}

bool PreferenceStore::Flush(std::chrono::milliseconds maxWait) { return !m_database || m_database->Flush(maxWait); }

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const
{
    const auto it = m_values.find(key);
    return it != m_values.end() && it->second.index() == 0 ? std::get<0>(it->second) : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const
{
    const auto it = m_values.find(key);
    return it != m_values.end() && it->second.index() == 1 ? std::get<1>(it->second) : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const
{
    const auto it = m_values.find(key);
    return it != m_values.end() && it->second.index() == 2 ? std::get<2>(it->second) : std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

void PreferenceStore::SetInt(std::string_view key, int value) { Set(key, Value(std::in_place_index<0>, value)); }

void PreferenceStore::SetFloat(std::string_view key, float value) { Set(key, Value(std::in_place_index<1>, value)); }

void PreferenceStore::SetString(std::string_view key, std::string_view value)
{
    Set(key, Value(std::in_place_index<2>, value));
}

void PreferenceStore::Set(std::string_view key, Value value)
{
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        it = m_values.emplace(std::string(key), std::move(value)).first;
    } else {
        it->second = std::move(value);
    }
    if (m_database) {
        m_database->Write(key, &it->second, false);
    }
}

void PreferenceStore::DeleteKey(std::string_view key)
{
    const auto it = m_values.find(key);
    if (it != m_values.end()) {
        m_values.erase(it);
    }
    if (m_database) {
        m_database->Write(key, nullptr, false);
    }
}

void PreferenceStore::DeleteAll()
{
    m_values.clear();
    if (m_database) {
        m_database->Write({}, nullptr, true);
    }
}

} // namespace Engine
