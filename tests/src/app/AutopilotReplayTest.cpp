// The executable end to end: a match played by the autopilot, recorded, plays again the same from
// the recording alone (same seed, same trace), and in it the player really fought.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int Frames = 1500;   // 25 s of game time: the first round is fought by then

int RunGame(const std::string& arguments)
{
    const std::string app = (fs::path(FIVEFOLD_BIN_DIR) / "fivefold").string();
    const int status = std::system(("timeout -k 5 600 \"" + app + "\" " + arguments + " > /dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first line where the two texts differ, for a readable failure.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::size_t line = 1, start = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) {
            return "line " + std::to_string(line) + ": " + a.substr(start, a.find('\n', start) - start) + "\n  vs " +
                   b.substr(start, b.find('\n', start) - start);
        }
        if (a[i] == '\n') {
            ++line;
            start = i + 1;
        }
    }
    return "one trace ends at line " + std::to_string(line);
}

TEST(AutopilotReplay, ARecordedAutopilotMatchPlaysTheSameFromTheRecording)
{
    if (!fs::exists(fs::path(FIVEFOLD_BIN_DIR) / "fivefold")) {
        GTEST_SKIP() << "the fivefold executable is not built";
    }
    const fs::path dir = fs::temp_directory_path() / ("fivefold-autopilot-replay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto path = [&dir](const char* name) { return " \"" + (dir / name).string() + "\""; };
    const std::string common = "-batchmode --seed 5 --frames " + std::to_string(Frames);

    ASSERT_EQ(RunGame(common + " --autopilot --record" + path("match.input") + " --trace" + path("played.jsonl") +
                      " --data-dir" + path("data1")),
              0);
    ASSERT_EQ(RunGame(common + " --replay" + path("match.input") + " --trace" + path("replayed.jsonl") +
                      " --data-dir" + path("data2")),
              0);
    const std::string played = Read(dir / "played.jsonl");
    const std::string replayed = Read(dir / "replayed.jsonl");
    // The player fired and hit someone: the autopilot played, it did not stand by.
    EXPECT_NE(played.find(R"("name":"OnCharacterAbilityActive","scope":"Player","args":[{"type":"Use"},true])"),
              std::string::npos);
    EXPECT_NE(played.find(R"("name":"OnCharacterOriginateDamage","scope":"Player")"), std::string::npos);
    EXPECT_TRUE(played == replayed) << FirstDifference(played, replayed);
    fs::remove_all(dir);
}

} // namespace
