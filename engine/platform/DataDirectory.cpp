/*
 * Picks, creates and remembers the folder the game writes to. The first Path call, or the first
 * after SetOverride, chooses a location, makes it on disk and stores the outcome; later calls copy
 * the stored string. One mutex guards the override and the outcome and is held while resolving, so
 * threads that ask at the same time share one result.
 */
#include "engine/platform/DataDirectory.h"

#include "engine/platform/Log.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace Engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderName = "fivefold";

struct State {
    std::mutex mutex;
    std::string override;
    std::optional<std::string> resolved; // set once resolution ran, empty string on failure
};

State& GetState()
{
    static State state;
    return state;
}

std::string HomeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size, hence the fixed fallback.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry yields 0 with `found` null, so both are checked. pw_dir points into
    // `buffer`; returning it as a std::string copies it before the buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return {};
}

// Where the folder should be, before touching the disk; empty when no base is known.
fs::path Locate(const std::string& override)
{
    if (!override.empty()) {
        return override;
    }
    // The XDG rules say a relative value is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / kFolderName;
    }
    const std::string home = HomeDirectory();
    if (home.empty()) {
        return {};
    }
    return fs::path(home) / ".local" / "share" / kFolderName;
}

std::string Resolve(const std::string& override)
{
    const fs::path location = Locate(override).lexically_normal();
    if (location.empty()) {
        Log::Error("Cannot find the data directory: neither XDG_DATA_HOME nor HOME is usable");
        return {};
    }
    std::string text = location.string();
    // Normalizing keeps a trailing slash, so "/data/game/" is cut to "/data/game" here. Stopping
    // at one character leaves the root as "/".
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    std::error_code ec;
    fs::create_directories(text, ec);
    if (!ec && !fs::is_directory(text, ec)) {
        ec = std::make_error_code(std::errc::not_a_directory);
    }
    if (ec) {
        Log::Error("Cannot create the data directory {0}: {1}", text, ec.message());
        return {};
    }
    return text;
}

} // namespace

void DataDirectory::SetOverride(const std::string& path)
{
    std::string absolute;
    if (!path.empty()) {
        std::error_code ec;
        absolute = fs::absolute(path, ec).string();
        if (ec) {
            // When the current folder cannot be determined, the path is kept as it was given.
            absolute = path;
        }
    }
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.override = std::move(absolute);
    s.resolved.reset();
}

std::string DataDirectory::Path()
{
    std::string path;
    Path(path);
    return path;
}

void DataDirectory::Path(std::string& out)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    // A failure is stored as an empty string, which still counts as resolved: the disk is not
    // tried again, nor the error logged again, until SetOverride resets it.
    if (!s.resolved) {
        s.resolved = Resolve(s.override);
    }
    // Copied under the lock, since SetOverride on another thread may reset the stored string.
    out.assign(*s.resolved);
}

} // namespace Engine
