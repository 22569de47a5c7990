#include "engine/platform/PreferenceStore.h"

#include "engine/platform/Log.h"

#include <sqlite3.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

namespace Engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.sqlite";
constexpr int kBusyTimeoutMs = 1000;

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
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* clear = nullptr;

    ~Database()
    {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_finalize(clear);
        sqlite3_close_v2(db);
    }

    std::string Message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    // Opens, checks and loads the file into `values` (left alone unless it returns Ok).
    OpenResult Open(const std::string& path, ValueMap& values, std::string& error);

    // Steps a prepared write and resets it; returns false (with `error`) when it did not finish.
    bool Finish(sqlite3_stmt* stmt, std::string& error)
    {
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) {
            error = Message();
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE;
    }
};

OpenResult PreferenceStore::Database::Open(const std::string& path, ValueMap& values, std::string& error)
{
    auto fail = [&](int rc) {
        error = Message();
        return IsDamage(rc) ? OpenResult::Unusable : OpenResult::Failed;
    };

    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (sqlite3_db_readonly(db, "main") == 1) {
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

    // WAL keeps a commit to one synced append; FULL syncs it before the set returns. Should the
    // file system refuse WAL, the default rollback journal with FULL is just as durable.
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

    ValueMap loaded;
    int skipped = 0;
    rc = Run(db, "SELECT key, kind, value FROM prefs", [&](sqlite3_stmt* stmt) {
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

    const char* upsertSql =
        "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
    if ((rc = sqlite3_prepare_v2(db, upsertSql, -1, &upsert, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &remove, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db, "DELETE FROM prefs", -1, &clear, nullptr)) != SQLITE_OK) {
        return fail(rc);
    }

    if (skipped > 0) {
        Log::Warning("Ignored {0} unreadable preference entries in {1}", skipped, path);
    }
    values = std::move(loaded);
    return OpenResult::Ok;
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
    OpenResult result = database->Open(path, m_values, error);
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
        result = database->Open(path, m_values, error);
    }
    if (result != OpenResult::Ok) {
        Log::Error("Cannot open preference file {0}: {1}; preferences are kept in memory only", path, error);
        return false;
    }
    m_database = std::move(database);
    m_filePath = path;
    return true;
}

void PreferenceStore::Close()
{
    m_database.reset();
    m_filePath.clear();
}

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
    if (!m_database) {
        return;
    }
    sqlite3_stmt* stmt = m_database->upsert;
    sqlite3_bind_text64(stmt, 1, Bytes(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(stmt, 2, static_cast<int>(it->second.index()));
    if (const int* number = std::get_if<0>(&it->second)) {
        sqlite3_bind_int(stmt, 3, *number);
    } else if (const float* real = std::get_if<1>(&it->second)) {
        sqlite3_bind_double(stmt, 3, *real);
    } else {
        const std::string& text = std::get<2>(it->second);
        sqlite3_bind_text64(stmt, 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    std::string error;
    if (!m_database->Finish(stmt, error)) {
        Log::Error("Cannot save preference \"{0}\" to {1}: {2}", key, m_filePath, error);
    }
}

void PreferenceStore::DeleteKey(std::string_view key)
{
    const auto it = m_values.find(key);
    if (it != m_values.end()) {
        m_values.erase(it);
    }
    if (!m_database) {
        return;
    }
    sqlite3_bind_text64(m_database->remove, 1, Bytes(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    std::string error;
    if (!m_database->Finish(m_database->remove, error)) {
        Log::Error("Cannot delete preference \"{0}\" from {1}: {2}", key, m_filePath, error);
    }
}

void PreferenceStore::DeleteAll()
{
    m_values.clear();
    std::string error;
    if (m_database && !m_database->Finish(m_database->clear, error)) {
        Log::Error("Cannot delete the preferences in {0}: {1}", m_filePath, error);
    }
}

} // namespace Engine
