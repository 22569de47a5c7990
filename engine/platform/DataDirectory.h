#pragma once
// The folder where the game keeps what it writes: preferences, the log file, saved progress.
//
//   1. the override given on the command line (`--data-dir DIR`), else
//   2. $XDG_DATA_HOME/fivefold   (only when set to an absolute path), else
//   3. $HOME/.local/share/fivefold   (the password database's home when $HOME is unset).
//
// The folder and its parents are created on the first call to Path(); the result is remembered
// until the override changes. When the folder cannot be created, one Log::Error line says why and
// Path() returns an empty string (callers then keep their state in memory).
//
//   Engine::DataDirectory::SetOverride(commandLine.Value("--data-dir"));
//   const std::string dir = Engine::DataDirectory::Path();
//   if (!dir.empty()) Engine::PreferenceStore::Instance().Open(dir);
//
// Thread-safe.
#include <string>

namespace Engine {

class DataDirectory {
public:
    // Uses `path` instead of the standard location; a relative path is taken from the current
    // folder at the time of the call. An empty path goes back to the standard location. Either
    // way the next Path() resolves afresh (so it also re-reads the environment).
    static void SetOverride(const std::string& path);

    // The resolved folder, without a trailing slash, created if missing; empty on failure.
    static std::string Path();
    // The same, written over `out` (which keeps its room: no allocation once it is large enough).
    static void Path(std::string& out);

    DataDirectory() = delete;
};

} // namespace Engine
