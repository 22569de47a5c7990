// The executable end to end: a seeded headless match with --trace, --state and --matches, and
// command lines it must refuse.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path App() { return fs::path(FIVEFOLD_BIN_DIR) / "fivefold"; }

// Runs the executable; returns its exit status and what it printed on stderr.
int RunGame(const std::string& arguments, std::string* errors = nullptr)
{
    // One file per test process: CTest runs the tests of this file side by side.
    const fs::path err = fs::temp_directory_path() / ("fivefold-run-stderr-" + std::to_string(::getpid()) + ".txt");
    // A run that should have been refused or ended would otherwise play on until CTest gives up:
    // two minutes is far beyond any run here (timeout's status 124 then fails the test).
    const std::string command = "timeout -k 5 120 \"" + App().string() + "\" " + arguments + " > /dev/null 2> \"" +
                                err.string() + "\"";
    const int status = std::system(command.c_str());
    if (errors) {
        std::ifstream in(err);
        errors->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::remove(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A command line that must fail: the exit status and a piece of what it printed.
struct Refusal {
    std::string args;
    std::string message;
};

void ExpectRefusals(const std::string& prefix, std::initializer_list<Refusal> cases, int exitCode)
{
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.args);
        std::string errors;
        EXPECT_EQ(RunGame(prefix + c.args, &errors), exitCode);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
}

class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(App())) {
            GTEST_SKIP() << "the fivefold executable is not built";
        }
        dir = fs::temp_directory_path() / ("fivefold-headless-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

} // namespace

TEST_F(HeadlessRun, ASeededMatchPlaysToItsEndAndTheTraceAndStateAreJson)
{
    const fs::path trace = dir / "t.jsonl";
    const fs::path state = dir / "s.json";
    const std::string args = "-batchmode -nographics --seed 7 --matches 1 --trace \"" + trace.string() + "\" --state \"" +
                             state.string() + "\" --data-dir \"" + (dir / "data").string() + "\"";
    ASSERT_EQ(RunGame(args), 0);

    std::ifstream in(trace);
    std::vector<nlohmann::json> events;
    for (std::string line; std::getline(in, line);) {
        auto parsed = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << line;
        events.push_back(parsed);
    }
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front()["name"], "OnMatchWillStart");

    // Nobody fights yet: every round times out after 30 s of game time as a Draw.
    std::vector<double> starts, ends;
    int finished = 0;
    for (const auto& e : events) {
        const std::string name = e["name"];
        if (name == "OnRoundStarted") {
            starts.push_back(e["time"]);
            EXPECT_EQ(e["args"][0]["index"], static_cast<int>(starts.size()));
        } else if (name == "OnRoundEnded") {
            ends.push_back(e["time"]);
            EXPECT_EQ(e["args"][0]["result"], "Draw");
        } else if (name == "OnGameFinished") {
            ++finished;
            EXPECT_EQ(e["args"][0], "Draw");
        }
    }
    ASSERT_EQ(starts.size(), 5u);
    ASSERT_EQ(ends.size(), 4u);   // the deciding round raises OnGameFinished instead
    for (std::size_t i = 0; i < ends.size(); ++i) {
        EXPECT_NEAR(ends[i] - starts[i], 30.0, 0.05);
    }
    EXPECT_EQ(finished, 1);

    std::ifstream stateIn(state);
    const auto snapshot = nlohmann::json::parse(stateIn, nullptr, false);
    ASSERT_FALSE(snapshot.is_discarded());
    ASSERT_EQ(snapshot["characters"].size(), 10u);
    EXPECT_EQ(snapshot["characters"][0]["actorId"], 0);
    for (const auto& character : snapshot["characters"]) {
        ASSERT_TRUE(character["abilities"].is_array());
        for (const auto& ability : character["abilities"]) {
            EXPECT_TRUE(ability.is_string()) << ability;   // the ability's type name
        }
    }
    for (const auto& score : snapshot["scores"]) {
        EXPECT_EQ(score["score"], 5);
    }
}

TEST_F(HeadlessRun, BadCommandLinesAreRefusedWithOneLine)
{
    ExpectRefusals("", {
        {"--frames lots", "--frames needs a number of frames, not 'lots'"},
        {"--seed -3", "--seed needs a whole number"},
        {"--matches 0", "--matches needs a number of matches"},
        {"--trace", "--trace needs a file"},
        {"--offline --online", "cannot be given together"},
        {"--warp 9", "unknown option '--warp'"},
        {"--frames -1", "--frames needs a number of frames, not '-1'"},
        {"--frames 99999999999999999999", "--frames needs a number of frames"},
        {"--matches 99999999999", "--matches needs a number of matches"},
        {"--data-dir \"\"", "--data-dir needs a folder"},
        {"--screenshot -batchmode", "--screenshot needs a file name"},
        {"--record a.rec --replay b.rec", "cannot be given together"},
        {"-batchmode --screenshot shot.png", "--screenshot needs graphics"},
    }, 2);
}

TEST_F(HeadlessRun, UnusableFilesAreRefusedBeforeTheRunStarts)
{
    const fs::path recording = dir / "garbage.rec";
    std::ofstream(recording) << "not a recording\n";
    const std::string d = dir.string();
    ExpectRefusals("-batchmode --frames 5 --data-dir \"" + d + "/data\" ", {
        {"--state \"" + d + "/missing/s.json\"", "--state: the folder"},
        {"--trace \"" + d + "\"", "--trace: '" + d + "' is a folder"},
        {"--record \"" + d + "/missing/r.rec\"", "--record: the folder"},
        {"--replay \"" + d + "/none.rec\"", "--replay: '" + d + "/none.rec' is not a readable file"},
        {"--replay \"" + d + "\"", "is not a readable file"},
        {"--replay \"" + recording.string() + "\"", "not an input recording"},
        {"--assets \"" + d + "/missing\"", "--assets: '"},
        {"--data-dir /proc/fivefold", "Cannot create the data directory /proc/fivefold"},
    }, 2);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(HeadlessRun, AnOutputThatCannotBeWrittenFailsTheRun)
{
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    ExpectRefusals("-batchmode --frames 30 --data-dir \"" + (dir / "data").string() + "\" ", {
        {"--state /dev/full", "Cannot write the state file '/dev/full'"},
        {"--trace /dev/full", "The trace file '/dev/full' is incomplete"},
    }, 1);
}

TEST_F(HeadlessRun, ATerminationRequestStillWritesTheStateAndTrace)
{
    const fs::path trace = dir / "t.jsonl";
    const fs::path state = dir / "s.json";
    // No frame limit: only the signal ends this run.
    const std::string command = "timeout --preserve-status -s TERM 2 \"" + App().string() +
                                "\" -batchmode -nographics --seed 3 --trace \"" + trace.string() + "\" --state \"" +
                                state.string() + "\" --data-dir \"" + (dir / "data").string() + "\" > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream stateIn(state);
    const auto snapshot = nlohmann::json::parse(stateIn, nullptr, false);
    ASSERT_FALSE(snapshot.is_discarded());
    EXPECT_GT(snapshot["frame"].get<int>(), 0);
    std::ifstream in(trace);
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
    }
    EXPECT_GT(lines, 0);
}

TEST_F(HeadlessRun, ArgumentsAfterADoubleDashAreLeftToTheGame)
{
    std::string errors;
    EXPECT_EQ(RunGame("-batchmode --frames 2 --data-dir \"" + (dir / "data").string() + "\" -- -map 3 --warp", &errors), 0)
        << errors;
}

TEST_F(HeadlessRun, AReplayedCrouchShowsInTheStateFile)
{
    // Record one frame for the header (the names of the input map), then write frames that
    // press Crouch once the first round is under way.
    const fs::path recording = dir / "r.rec";
    const fs::path state = dir / "s.json";
    const std::string data = " --data-dir \"" + (dir / "data").string() + "\"";
    ASSERT_EQ(RunGame("-batchmode --frames 1 --record \"" + recording.string() + "\"" + data), 0);
    std::ifstream in(recording);
    std::string header, line;
    std::getline(in, line);
    header += line + "\n";
    std::size_t counts[4] = {};
    std::size_t crouch = SIZE_MAX;   // among the platform buttons
    for (std::size_t section = 0; section < 4 && std::getline(in, line); ++section) {
        header += line + "\n";
        counts[section] = std::stoul(line.substr(line.find(' ') + 1));
        for (std::size_t i = 0; i < counts[section] && std::getline(in, line); ++i) {
            header += line + "\n";
            if (section == 1 && line == "Crouch") crouch = i;
        }
    }
    ASSERT_NE(crouch, SIZE_MAX) << "the input map has a Crouch button";
    const std::size_t axes = counts[0] + counts[2];
    const std::size_t values = axes + counts[1] + counts[3];
    {
        std::ofstream out(recording, std::ios::trunc);
        out << header << "frames\n";
        for (int frame = 0; frame < 620; ++frame) {
            for (std::size_t v = 0; v < values; ++v) {
                out << (v ? " " : "") << (frame == 600 && v == axes + crouch ? 3 : 0);   // held and pressed
            }
            out << "\n";
        }
    }
    ASSERT_EQ(RunGame("-batchmode --seed 2 --frames 620 --replay \"" + recording.string() + "\" --state \"" +
                      state.string() + "\"" + data),
              0);
    std::ifstream stateIn(state);
    const auto snapshot = nlohmann::json::parse(stateIn, nullptr, false);
    ASSERT_FALSE(snapshot.is_discarded());
    ASSERT_EQ(snapshot["characters"][0]["actorId"], 0);
    EXPECT_EQ(snapshot["characters"][0]["abilities"], nlohmann::json::array({"HeightChange"}));
}
