#pragma once
// OutputFile: a file the program writes that appears whole or not at all.
//
//   OutputFile out;
//   if (!out.Open("run/state.json", error)) ...
//   std::fputs(text, out.Handle());
//   if (!out.Commit(error)) ...      // the old file, if any, is still there
//
// The bytes go to "<name>.part-<pid>" beside the target, which Commit renames over it once every
// write, the flush and the close have succeeded; a failure, Discard or the destructor removes
// the part file. A target that exists and is not a regular file (/dev/null, /dev/full, a pipe)
// is written in place: it cannot be replaced, and there is nothing on it to keep whole. A
// symbolic link is followed: the file it names is replaced, the link stays.
#include <cstdio>
#include <string>

namespace Engine {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() { Discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False with `error` set (the system's reason) when the file cannot be created.
    bool Open(const std::string& path, std::string& error);
    std::FILE* Handle() const { return m_file; }
    bool IsOpen() const { return m_file != nullptr; }
    const std::string& Path() const { return m_path; }
    // Puts the file in place. False with `error` set when any write failed; nothing is replaced.
    bool Commit(std::string& error);
    // Drops what was written; the target is left as it was.
    void Discard();

    // Removes the part files of every open OutputFile. Safe in a signal handler: a run ended by a
    // second signal leaves the old outputs or none, never half of one.
    static void RemovePartFilesNow();

    // The file that writing `path` puts in place: a symbolic link is followed, not replaced.
    static std::string TargetOf(const std::string& path);

    // Whether `path` could be written now, by creating (and removing) a file beside it, or by
    // opening it when it is a device. False with `error` set (one phrase) otherwise.
    static bool CanWrite(const std::string& path, std::string& error);

private:
    void Release();

    std::FILE* m_file = nullptr;
    std::string m_path;
    std::string m_partPath;   // empty when written in place
    int m_slot = -1;          // in the table RemovePartFilesNow reads
};

} // namespace Engine
