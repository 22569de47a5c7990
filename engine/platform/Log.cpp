/*
 * Sends each message first to the log file, if one is open, and then either to the innermost live
 * capture or to stderr. One process-wide state holds the file, its byte count, the stderr
 * threshold and the capture, and a single mutex guards it all, including the captures' entries.
 * The mutex is not recursive, so code that holds it must not log.
 */
#include "engine/platform/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace Engine::Log {
namespace {

struct State {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::string path;
    std::string previousPath; // path + ".1"
    std::size_t maxBytes = 0;
    std::size_t written = 0;
    Level stderrLevel = Level::Info;
    ScopedCapture* capture = nullptr;
};

// Never destroyed: objects torn down at exit may still log.
State& GetState()
{
    static State* state = new State;
    return *state;
}

const char* LevelName(Level level)
{
    switch (level) {
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
    }
    return "?";
}

// "[level] message\n"
std::size_t LineSize(const char* name, std::string_view message)
{
    // Must match what PutLine writes, since the rotation relies on it: "info" with "hi" gives
    // "[info] hi" and a newline, 4 + 3 + 2 + 1 = 10 bytes.
    return std::strlen(name) + 3 + message.size() + 1;
}

void PutLine(std::FILE* file, const char* name, std::string_view message)
{
    std::fputc('[', file);
    std::fputs(name, file);
    std::fputs("] ", file);
    std::fwrite(message.data(), 1, message.size(), file);
    std::fputc('\n', file);
}

// The caller holds the mutex and has an open file. With a cap of 100 and 95 bytes written, a
// 5-byte line still fits, while a 10-byte line rotates first.
void RotateIfFull(State& s, std::size_t incoming)
{
    // An empty file takes any line, or a line longer than the cap would push out the last file.
    if (s.maxBytes == 0 || s.written == 0 || s.written + incoming <= s.maxBytes) {
        return;
    }
    std::fclose(s.file);
    // Should the rename fail, "w" truncates instead: the cap holds either way.
    std::rename(s.path.c_str(), s.previousPath.c_str());
    s.file = std::fopen(s.path.c_str(), "w");
    s.written = 0;
}

} // namespace

void Write(Level level, std::string_view message)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    const char* name = LevelName(level);
    if (s.file) {
        const std::size_t size = LineSize(name, message);
        RotateIfFull(s, size);
        // The reopen after a rotation may have failed and left null here; the message still goes
        // on to the capture or stderr.
        if (s.file) {
            PutLine(s.file, name, message);
            std::fflush(s.file);
            s.written += size;
        }
    }
    if (s.capture) {
        // A capture takes messages of every level, whatever the stderr threshold.
        s.capture->m_entries.push_back({level, std::string(message)});
        return;
    }
    if (level >= s.stderrLevel) {
        PutLine(stderr, name, message);
    }
}

bool OpenFile(const std::string& path, std::size_t maxBytes)
{
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (!file) {
        const std::error_code error(errno, std::generic_category());
        // Write locks the mutex itself, so this has to come before the lock below is taken.
        Write(Level::Error, fmt::format("Cannot open log file {0}: {1}", path, error.message()));
        return false;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);

    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.file) {
        std::fclose(s.file);
    }
    s.file = file;
    s.path = path;
    s.previousPath = path + ".1";
    s.maxBytes = maxBytes;
    // Bytes from earlier runs count towards the cap; an unknown size counts as 0.
    s.written = ec ? 0 : static_cast<std::size_t>(size);
    return true;
}

void CloseFile()
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
}

void SetStderrLevel(Level level)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.stderrLevel = level;
}

ScopedCapture::ScopedCapture()
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    // Captures nest: the newest one collects, and its destructor hands back to the one before.
    // They must therefore end in reverse order of creation.
    m_previous = s.capture;
    s.capture = this;
}

ScopedCapture::~ScopedCapture()
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.capture = m_previous;
}

// Takes no lock here because Count does.
bool ScopedCapture::Contains(std::string_view text) const { return Count(text) > 0; }

void ScopedCapture::Clear()
{
    std::lock_guard lock(GetState().mutex);
    m_entries.clear();
}

std::size_t ScopedCapture::Count(std::string_view text) const
{
    std::lock_guard lock(GetState().mutex);
    std::size_t n = 0;
    for (const Entry& e : m_entries) {
        // Counts entries, not occurrences: a message holding the text twice adds one. An empty
        // text matches every entry.
        if (e.message.find(text) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

} // namespace Engine::Log
