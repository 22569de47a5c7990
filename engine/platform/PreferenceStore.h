#pragma once
// Small persistent values by key: 32-bit integers, floats and strings, kept in an SQLite file
// (`prefs.sqlite`) in the data directory.
//
//   auto& prefs = Engine::PreferenceStore::Instance();
//   prefs.Open(Engine::DataDirectory::Path());
//   prefs.SetInt("Coins", prefs.GetInt("Coins") + 10);
//   const std::string skin = prefs.GetString("SavedSkin_1", "Default");
//
// Rules:
// - Each key holds one value of one kind. A getter of another kind than the stored one returns
//   its default (GetInt on a key set with SetString gives defaultValue); a setter replaces the
//   value and its kind. HasKey is true whatever the kind.
// - Reads come from a memory copy loaded by Open, so a get never touches the disk and always sees
//   the latest set of this process.
// - A set never waits for the disk lock. While nobody else holds the file, a set is on disk when
//   it returns (its own transaction, fully synced): killing the process right after loses nothing.
//   When another program holds the lock, the change is handed to a writer thread that keeps the
//   latest value per key and commits them together as soon as the lock is free; Close waits for
//   it a bounded time and says what could not be saved.
// - Nothing here stops the game. When the store is not open, or the database fails, values live
//   in memory for the rest of the session. A failed write is one Log::Error line; the ones after
//   it are counted and reported in one line when a write succeeds again or at Close. An unusable
//   file (not a database, damaged, or of another layout) is renamed to
//   `prefs.sqlite.corrupt-<UTC time>` with one Log::Warning line and a fresh file replaces it. A
//   file that can be read but not written (read-only file or folder, full disk) gives its values
//   with one Log::Warning line saying that changes are not kept after this run.
// - Open replaces the memory copy with the file's contents; Close keeps it (memory only after).
//
// One store per game: Instance(). Tests may make their own. Called from the main thread only.
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

class PreferenceStore {
public:
    static PreferenceStore& Instance();

    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Opens (creating if needed) `directory`/prefs.sqlite and loads its values. Returns false when
    // changes cannot be saved to it; the store then works in memory only (with the file's values
    // when it could at least be read).
    bool Open(const std::string& directory);
    // Waits up to `maxWait` for changes still waiting for the lock, then closes the file.
    void Close(std::chrono::milliseconds maxWait = std::chrono::seconds(2));
    // Waits up to `maxWait` until every change is on disk; true when none is left waiting.
    bool Flush(std::chrono::milliseconds maxWait);
    bool IsOpen() const { return m_database != nullptr; }
    // Full path of the open, writable file; empty otherwise.
    const std::string& FilePath() const { return m_filePath; }

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    void SetFloat(std::string_view key, float value);
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

private:
    // The index of each alternative is the `kind` column on disk.
    using Value = std::variant<int, float, std::string>;
    using ValueMap = std::map<std::string, Value, std::less<>>;
    struct Database;

    void Set(std::string_view key, Value value);
    bool OpenReadOnly(const std::string& path, const std::string& writeError);

    ValueMap m_values;
    std::unique_ptr<Database> m_database;
    std::string m_filePath;
};

} // namespace Engine
