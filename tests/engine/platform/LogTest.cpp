// The log file: a size cap with one previous file kept, reopening an existing file, a path that
// cannot be opened, and whole lines when several threads write at once.
#include "engine/platform/Log.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <latch>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace Log = Engine::Log;
using Engine::Testing::ReadFile;
using Engine::Testing::TempDir;
namespace fs = std::filesystem;

// Splits the file at newlines. A newline at the very end does not add an empty last line.
std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(path));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> FileNames(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order, so the names are sorted to make them comparable
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

class LogFileTest : public ::testing::Test {
protected:
    // The open log file is shared by the whole process. It is closed here, before the members go
    // and the temporary folder with them.
    void TearDown() override { Log::CloseFile(); }
    TempDir m_dir;
    Log::ScopedCapture m_quiet; // keeps stderr clean; files get everything anyway
};

TEST_F(LogFileTest, RotationKeepsOnePreviousFileWithinTheCap)
{
    constexpr std::size_t kCap = 300;
    const std::string path = m_dir / "fivefold.log";
    ASSERT_TRUE(Log::OpenFile(path, kCap));
    // Runs on across both batches, so each line has its own number and a lost or repeated line
    // shows.
    int next = 0;
    auto writeLines = [&](int count) {
        for (int i = 0; i < count; ++i, ++next) {
            Log::Warning("line {0:03}", next);
        }
    };
    writeLines(100);
    // A restart appends to the file and counts what is already in it.
    Log::CloseFile();
    ASSERT_TRUE(Log::OpenFile(path, kCap));
    // A line is 19 bytes with its newline, so 15 lines (285 bytes) fit under the cap of 300. The
    // first 100 lines fill six files and leave 10 lines in the current one. After the restart 5
    // more fit, then the file rotates and takes the last 2. Counting from zero on reopening would
    // let it grow to 17 lines, or 323 bytes.
    writeLines(7);

    EXPECT_EQ(FileNames(m_dir.Path()), (std::vector<std::string>{"fivefold.log", "fivefold.log.1"}));
    EXPECT_LE(fs::file_size(path), kCap);
    EXPECT_LE(fs::file_size(path + ".1"), kCap);
    // One more line of 19 bytes would have gone over the cap: 285 + 19 = 304.
    EXPECT_GT(fs::file_size(path + ".1") + 19, kCap) << "the previous file was filled up to the cap";

    // The two files hold the latest lines in order, with nothing missing between them.
    std::vector<std::string> lines = Lines(path + ".1");
    for (const std::string& line : Lines(path)) {
        lines.push_back(line);
    }
    ASSERT_FALSE(lines.empty());
    // The older file holds 15 lines and the current one 2, so with next at 107 the first number
    // kept is 90.
    const int first = next - static_cast<int>(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], fmt::format("[warning] line {0:03}", first + static_cast<int>(i)));
    }

    // A line longer than the cap gets a file of its own and pushes the last one to ".1".
    const std::string lastShort = Lines(path).back();
    const std::string huge(kCap * 2, 'h');
    Log::Info("{}", huge);
    EXPECT_EQ(Lines(path), (std::vector<std::string>{"[info] " + huge}));
    EXPECT_EQ(Lines(path + ".1").back(), lastShort);
}

TEST_F(LogFileTest, PathThatCannotBeOpenedFailsAndKeepsTheCurrentFile)
{
    const std::string good = m_dir / "good.log";
    ASSERT_TRUE(Log::OpenFile(good));
    const std::string missing = m_dir / "no/such/folder/fivefold.log";
    EXPECT_FALSE(Log::OpenFile(missing));
    EXPECT_EQ(m_quiet.Count(missing), 1u);
    Log::Info("still here");
    EXPECT_EQ(Lines(good).back(), "[info] still here");
    // Opening a log file must not create the folders above it.
    EXPECT_FALSE(fs::exists(m_dir / "no"));
}

TEST_F(LogFileTest, ThreadsWritingAtOnceKeepLinesWholeAndCapped)
{
    constexpr std::size_t kCap = 4096;
    constexpr int kThreads = 8;
    constexpr int kLines = 2000;
    const std::string path = m_dir / "fivefold.log";
    ASSERT_TRUE(Log::OpenFile(path, kCap));
    // Holds the threads until all eight have arrived, so that their writes overlap rather than run
    // one thread after another.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &start] {
            start.arrive_and_wait();
            for (int i = 0; i < kLines; ++i) {
                Log::Info("thread {0} line {1:04} padding-padding", t, i);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The capture sees all 16000 lines, while the two files keep only the latest that fit under
    // the cap.
    EXPECT_EQ(m_quiet.Count("padding"), static_cast<std::size_t>(kThreads * kLines));
    EXPECT_EQ(FileNames(m_dir.Path()).size(), 2u);

    std::vector<int> lastLine(kThreads, -1);
    for (const std::string& file : {path + ".1", path}) {
        EXPECT_LE(fs::file_size(file), kCap);
        for (const std::string& line : Lines(file)) {
            int t = -1;
            int i = -1;
            char tail[32] = {};
            // Three conversions must succeed, so a line cut short or mixed with another fails here
            // or at the tail check. The width 31 leaves room for the terminator in tail.
            ASSERT_EQ(std::sscanf(line.c_str(), "[info] thread %d line %d %31s", &t, &i, tail), 3) << line;
            ASSERT_TRUE(t >= 0 && t < kThreads) << line;
            EXPECT_STREQ(tail, "padding-padding") << line;
            // Greater is enough, rather than the next number, because a thread's first kept line
            // can be any of its lines.
            EXPECT_GT(i, lastLine[t]) << "lines of one thread stay in order";
            lastLine[t] = i;
        }
    }
}

} // namespace
