#pragma once
// Platform log: three levels, written to stderr and (once a file is opened) to a size-capped
// log file in the data directory. Messages are the exact texts the game defines; callers format
// them with fmt before or through the variadic helpers.
//
//   Engine::Log::Warning("Not enough spawn points for team {0}", teamId);
//   Log::ScopedCapture capture;            // tests: collects messages instead of printing
//   EXPECT_TRUE(capture.Contains("..."));
#include <fmt/format.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Log {

enum class Level { Info, Warning, Error };

struct Entry {
    Level level;
    std::string message;
};

// Writes one message. Thread-safe (the loading thread logs too).
void Write(Level level, std::string_view message);

// Formats into a buffer on the stack: a message of a few hundred characters allocates nothing.
template <typename... Args>
void Format(Level level, fmt::format_string<Args...> format, Args&&... args)
{
    fmt::memory_buffer text;
    fmt::format_to(std::back_inserter(text), format, std::forward<Args>(args)...);
    Write(level, std::string_view(text.data(), text.size()));
}

template <typename... Args>
void Info(fmt::format_string<Args...> format, Args&&... args)
{
    Format(Level::Info, format, std::forward<Args>(args)...);
}
template <typename... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args)
{
    Format(Level::Warning, format, std::forward<Args>(args)...);
}
template <typename... Args>
void Error(fmt::format_string<Args...> format, Args&&... args)
{
    Format(Level::Error, format, std::forward<Args>(args)...);
}

// Also writes every message to `path` (appending to what is there). A line that would take the
// file past `maxBytes` first renames it to `path` + ".1" (replacing the older one) and starts a
// new file, so at most two files exist and each stays within the cap (a single line longer than
// the cap gets a file of its own). `maxBytes` 0 means no cap. When `path` cannot be opened (its
// folder is missing, say) this logs one error, changes nothing and returns false.
bool OpenFile(const std::string& path, std::size_t maxBytes = 1024 * 1024);
void CloseFile();

// Silences stderr output below `level` (headless tests keep the noise down). Files get everything.
void SetStderrLevel(Level level);

// While alive, messages are collected here and not printed to stderr (they still reach the file).
class ScopedCapture {
public:
    ScopedCapture();
    ~ScopedCapture();
    ScopedCapture(const ScopedCapture&) = delete;
    ScopedCapture& operator=(const ScopedCapture&) = delete;

    // Read Entries() only while no other thread logs; Contains, Count and Clear are thread-safe.
    const std::vector<Entry>& Entries() const { return m_entries; }
    bool Contains(std::string_view text) const;
    std::size_t Count(std::string_view text) const;
    void Clear();

private:
    friend void Write(Level, std::string_view);
    std::vector<Entry> m_entries;
    ScopedCapture* m_previous = nullptr;
};

} // namespace Engine::Log
