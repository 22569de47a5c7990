#include "engine/platform/Log.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

namespace Engine::Log {
namespace {

struct State {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::string path;
    std::size_t maxBytes = 0;
    std::size_t written = 0;
    Level stderrLevel = Level::Info;
    ScopedCapture* capture = nullptr;
};

State& GetState()
{
    static State state;
    return state;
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

void RotateIfFull(State& s, std::size_t incoming)
{
    if (!s.file || s.written + incoming <= s.maxBytes) {
        return;
    }
    std::fclose(s.file);
    std::error_code ec;
    std::filesystem::rename(s.path, s.path + ".1", ec);
    s.file = std::fopen(s.path.c_str(), "w");
    s.written = 0;
}

} // namespace

void Write(Level level, std::string_view message)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.file) {
        const std::size_t size = message.size() + 12;
        RotateIfFull(s, size);
        if (s.file) {
            std::fprintf(s.file, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
            std::fflush(s.file);
            s.written += size;
        }
    }
    if (s.capture) {
        s.capture->m_entries.push_back({level, std::string(message)});
        return;
    }
    if (level >= s.stderrLevel) {
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
    }
}

bool OpenFile(const std::string& path, std::size_t maxBytes)
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    if (s.file) {
        std::fclose(s.file);
    }
    s.path = path;
    s.maxBytes = maxBytes;
    s.file = std::fopen(path.c_str(), "a");
    std::error_code ec;
    s.written = s.file ? static_cast<std::size_t>(std::filesystem::file_size(path, ec)) : 0;
    return s.file != nullptr;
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
    m_previous = s.capture;
    s.capture = this;
}

ScopedCapture::~ScopedCapture()
{
    State& s = GetState();
    std::lock_guard lock(s.mutex);
    s.capture = m_previous;
}

bool ScopedCapture::Contains(std::string_view text) const { return Count(text) > 0; }

std::size_t ScopedCapture::Count(std::string_view text) const
{
    std::size_t n = 0;
    for (const Entry& e : m_entries) {
        if (e.message.find(text) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

} // namespace Engine::Log
