/*
 * Opens an output under a temporary name or directly on a device, and tracks the temporary names
 * in a process-wide table that a signal handler can empty. Open settles the real target first,
 * then creates the stream and registers its part file. Commit and Discard both close the stream
 * and finish in Release, which gives up the table slot and deletes any part file still there.
 * CanWrite uses the same target and part name, so its trial matches what Open would do.
 */
#include "engine/platform/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

namespace {

// Part files a signal handler may have to remove: plain pointers into each OutputFile's own
// string, set and cleared with atomics so the handler never sees a half-written entry.
constexpr int PartSlots = 16;
// A null entry is a free slot. A string must stay unchanged for as long as its pointer is listed
// here.
std::atomic<const char*> g_partFiles[PartSlots];

int TakeSlot(const char* path)
{
    for (int i = 0; i < PartSlots; ++i) {
        const char* expected = nullptr;
        // Claims the slot only if it is still null, so two threads cannot take the same one.
        if (g_partFiles[i].compare_exchange_strong(expected, path)) {
            return i;
        }
    }
    return -1;   // more open outputs than slots: that file is only not cleaned up on a signal
}

// Staying in the target's folder keeps the rename within one directory, and the process id keeps
// two running programs from sharing a part file. For process 42, "run/a" gives "run/a.part-42".
std::string PartPathFor(const std::string& path) { return path + ".part-" + std::to_string(::getpid()); }

// "run/a" gives "run", "/a" gives "/", and a bare "a" gives ".".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsInPlaceTarget(const std::string& path)
{
    // A name that does not exist yet makes stat fail, which means false: it gets a part file like
    // a regular one.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

} // namespace

std::string OutputFile::TargetOf(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path target(path);
    std::error_code ec;
    // The hop limit ends the walk when links form a circle.
    for (int hops = 0; hops < 16 && fs::is_symlink(target, ec); ++hops) {
        const fs::path link = fs::read_symlink(target, ec);
        if (ec) break;
        // A relative link counts from the folder that holds it: "run/a" pointing to "b" leads to
        // "run/b".
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    return target.string();
}

bool OutputFile::Open(const std::string& name, std::string& error)
{
    // An output still open from an earlier call is dropped, not committed.
    Discard();
    const std::string path = TargetOf(name);
    const bool inPlace = IsInPlaceTarget(path);
    std::string part = inPlace ? std::string() : PartPathFor(path);
    m_file = std::fopen(inPlace ? path.c_str() : part.c_str(), "wb");
    if (!m_file) {
        error = std::strerror(errno);
        return false;
    }
    m_path = path;
    m_partPath = std::move(part);
    if (!m_partPath.empty()) {
        // Registered only after the move: the pointer must be to the member's own characters,
        // which stay put until Release.
        m_slot = TakeSlot(m_partPath.c_str());
    }
    return true;
}

bool OutputFile::Commit(std::string& error)
{
    if (!m_file) {
        error = "the file is not open";
        return false;
    }
    // A full disk shows when the buffer goes out, or only at close.
    errno = 0;
    int failure = 0;
    // ferror catches a write that failed earlier, even if this flush succeeds. EIO stands in when
    // no reason was recorded.
    if (std::fflush(m_file) != 0 || std::ferror(m_file)) failure = errno ? errno : EIO;
    // Closes even after a failed flush, and keeps the first failure as the one reported.
    if (std::fclose(m_file) != 0 && !failure) failure = errno ? errno : EIO;
    m_file = nullptr;
    if (failure) {
        error = std::string("a write failed (") + std::strerror(failure) + ")";
    } else if (!m_partPath.empty() && std::rename(m_partPath.c_str(), m_path.c_str()) != 0) {
        failure = errno;
        error = std::string("it cannot be put in place (") + std::strerror(failure) + ")";
    }
    // After a failure this deletes the part file, so the old target stays.
    Release();
    return failure == 0;
}

void OutputFile::Discard()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    Release();
}

void OutputFile::Release()
{
    if (m_slot >= 0) {
        // The slot is emptied before the string is cleared, or a signal in between could read a
        // changed path.
        g_partFiles[m_slot].store(nullptr);
        m_slot = -1;
    }
    if (!m_partPath.empty()) {
        ::unlink(m_partPath.c_str());   // after a rename there is nothing left to remove
        m_partPath.clear();
    }
}

void OutputFile::RemovePartFilesNow()
{
    for (std::atomic<const char*>& slot : g_partFiles) {
        // The exchange takes each path out as it is read, so a repeated call does not remove it
        // again.
        if (const char* path = slot.exchange(nullptr)) {
            ::unlink(path);
        }
    }
}

bool OutputFile::CanWrite(const std::string& name, std::string& error)
{
    const std::string path = TargetOf(name);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            error = "'" + path + "' is a folder, not a file";
            return false;
        }
        if (!S_ISREG(info.st_mode)) {
            // Without O_NONBLOCK, opening a pipe that has no reader would wait for one; with it
            // the open fails at once.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                error = "'" + path + "' cannot be written: " + std::strerror(errno);
                return false;
            }
            ::close(fd);
            return true;
        }
        if (::access(path.c_str(), W_OK) != 0) {
            error = "'" + path + "' cannot be written: " + std::strerror(errno);
            return false;
        }
    }
    const std::string folder = FolderOf(path);
    if (::stat(folder.c_str(), &info) != 0) {
        error = "the folder '" + folder + "' does not exist";
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = "'" + folder + "' is a file, not a folder";
        return false;
    }
    // The file itself appears by a rename from beside it: try exactly that kind of file.
    const std::string probe = PartPathFor(path);
    // O_EXCL refuses a name that already exists, so the unlink below removes only the file created
    // here.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "'" + path + "' cannot be written: " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

} // namespace Engine
