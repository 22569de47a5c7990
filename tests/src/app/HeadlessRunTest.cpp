// The executable end to end: a seeded headless match with --trace, --state and --matches, and
// command lines it must refuse.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path App() { return fs::path(FIVEFOLD_BIN_DIR) / "fivefold"; }

// Runs the executable; returns its exit status and what it printed on stderr (and stdout).
int RunGame(const std::string& arguments, std::string* errors = nullptr, std::string* output = nullptr)
{
    // One file per test process: CTest runs the tests of this file side by side.
    const std::string tag = std::to_string(::getpid()) + ".txt";
    const fs::path err = fs::temp_directory_path() / ("fivefold-run-stderr-" + tag);
    const fs::path out = fs::temp_directory_path() / ("fivefold-run-stdout-" + tag);
    // A run that should have been refused or ended would otherwise play on until CTest gives up:
    // two minutes is far beyond any run here (timeout's status 124 then fails the test).
    const std::string command = "timeout -k 5 120 \"" + App().string() + "\" " + arguments + " > \"" + out.string() +
                                "\" 2> \"" + err.string() + "\"";
    const int status = std::system(command.c_str());
    const auto read = [](const fs::path& file, std::string* text) {
        if (text) {
            std::ifstream in(file);
            text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        fs::remove(file);
    };
    read(err, errors);
    read(out, output);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string LastLine(const std::string& text)
{
    const std::size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const std::size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Starts the game with no shell or timeout in between, so that a signal sent to it reaches it
// once and alone.
pid_t StartGame(const std::vector<std::string>& arguments)
{
    std::vector<std::string> all{App().string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// Waits until `file` has something in it: the run is under way. False if the game ended first
// or a minute went by (far beyond any start-up here).
bool WaitUntilWritten(pid_t pid, const fs::path& file)
{
    for (int i = 0; i < 6000; ++i) {
        std::error_code ec;
        if (fs::file_size(file, ec) > 0 && !ec) return true;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int WaitForExit(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

fs::path PartFileOf(const fs::path& output, pid_t pid)
{
    return output.string() + ".part-" + std::to_string(pid);
}

bool HasPartFiles(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".part-") != std::string::npos) return true;
    }
    return false;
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

    // The bots fight (the player stands idle): on this seed every round ends by elimination,
    // well before its 30 s, and every death has a killer.
    std::vector<double> starts, ends;
    int finished = 0;
    int deaths = 0;
    for (const auto& e : events) {
        const std::string name = e["name"];
        if (name == "OnRoundStarted") {
            starts.push_back(e["time"]);
            EXPECT_EQ(e["args"][0]["index"], static_cast<int>(starts.size()));
        } else if (name == "OnRoundEnded") {
            ends.push_back(e["time"]);
            EXPECT_NE(e["args"][0]["result"], "Draw");
        } else if (name == "OnGameFinished") {
            ++finished;
            EXPECT_NE(e["args"][0], "Draw");
        } else if (name == "OnCharacterDeathGlobal") {
            ++deaths;
            EXPECT_FALSE(e["args"][0].value("attacker", std::string()).empty()) << e.dump();
        }
    }
    ASSERT_GE(starts.size(), 5u);
    ASSERT_EQ(ends.size(), starts.size() - 1);   // the deciding round raises OnGameFinished instead
    for (std::size_t i = 0; i < ends.size(); ++i) {
        EXPECT_LT(ends[i] - starts[i], 29.0) << "round " << i + 1;
    }
    EXPECT_GE(deaths, static_cast<int>(ends.size()));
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
    int winners = 0;
    for (const auto& score : snapshot["scores"]) {
        EXPECT_LE(score["score"], 5);
        winners += score["score"] == 5;
    }
    EXPECT_EQ(winners, 1);
    // Every bot reports its mind; the player has none.
    EXPECT_TRUE(snapshot["characters"][0]["bot"].is_null());
    for (std::size_t i = 1; i < snapshot["characters"].size(); ++i) {
        const auto& bot = snapshot["characters"][i]["bot"];
        ASSERT_TRUE(bot.is_object()) << snapshot["characters"][i];
        EXPECT_TRUE(bot["behaviour"] == "patrol" || bot["behaviour"] == "attack" || bot["behaviour"] == "none") << bot;
        EXPECT_EQ(bot["skill"], "Normal");
        EXPECT_TRUE(bot["target"].is_null() || bot["target"].is_number_integer()) << bot;
    }
    // Both marks were reached, and steady play is part of the match.
    const auto& allocations = snapshot["allocations"];
    ASSERT_TRUE(allocations["match"].is_number_unsigned()) << allocations;
    ASSERT_TRUE(allocations["steadyPlay"].is_number_unsigned()) << allocations;
    EXPECT_LE(allocations["steadyPlay"].get<std::uint64_t>(), allocations["match"].get<std::uint64_t>());
}

TEST_F(HeadlessRun, BadCommandLinesAreRefusedWithOneLine)
{
    ExpectRefusals("", {
        {"--frames lots", "--frames needs a number of frames, not 'lots'"},
        {"--seed -3", "--seed needs a whole number"},
        {"--matches 0", "--matches needs a number of matches"},
        {"--bot-skill expert", "--bot-skill needs easy, normal or hard, not 'expert'"},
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
    // One line and a pointer to the help, not the whole usage.
    std::string errors;
    EXPECT_EQ(RunGame("--warp 9", &errors), 2);
    EXPECT_EQ(errors, "fivefold: unknown option '--warp'\ntry --help\n");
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
        {"--state \"" + recording.string() + "/s.json\"", "--state: '" + recording.string() + "' is a file, not a folder"},
        {"--state /proc/fivefold-state.json", "--state: '/proc/fivefold-state.json' cannot be written"},
        {"--record /proc/fivefold.rec", "--record: '/proc/fivefold.rec' cannot be written"},
    }, 2);
    EXPECT_FALSE(fs::exists(dir / "missing"));
    if (::geteuid() != 0) {   // root writes into read-only folders
        fs::create_directories(dir / "read-only");
        fs::permissions(dir / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
        ExpectRefusals("-batchmode --frames 5 --data-dir \"" + d + "/data\" ", {
            {"--state \"" + d + "/read-only/s.json\"", "--state: '" + d + "/read-only/s.json' cannot be written"},
        }, 2);
        fs::permissions(dir / "read-only", fs::perms::owner_all);
    }
}

TEST_F(HeadlessRun, AnOutputMayNameNeitherTheReplayNorAnotherOutput)
{
    const fs::path recording = dir / "r.rec";
    const std::string kept = "the recording to replay\n";
    std::ofstream(recording) << kept;
    fs::create_symlink(dir / "x", dir / "link");
    const std::string d = dir.string();
    ExpectRefusals("-batchmode --frames 5 --data-dir \"" + d + "/data\" ", {
        {"--trace \"" + d + "/r.rec\" --replay \"" + d + "/r.rec\"", "--trace: '" + d + "/r.rec' is the file --replay reads"},
        {"--state \"" + d + "/./sub/../r.rec\" --replay \"" + d + "/r.rec\"", "is the file --replay reads"},
        {"--trace \"" + d + "/x\" --state \"" + d + "/x\"", "--state: '" + d + "/x' is also the --trace file"},
        {"--trace \"" + d + "/x\" --record \"" + d + "/link\"", "is also the --trace file"},
    }, 2);
    std::ifstream in(recording);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), kept);
    EXPECT_FALSE(fs::exists(dir / "x"));
    // Devices take any number of outputs.
    EXPECT_EQ(RunGame("-batchmode --frames 5 --data-dir \"" + d + "/data\" --trace /dev/null --state /dev/null"), 0);
}

TEST_F(HeadlessRun, AnOutputThatCannotBeWrittenFailsTheRun)
{
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    ExpectRefusals("-batchmode --frames 30 --data-dir \"" + (dir / "data").string() + "\" ", {
        {"--state /dev/full", "Cannot write the state file '/dev/full'"},
        {"--trace /dev/full", "The trace file '/dev/full' is incomplete"},
        {"--record /dev/full", "The input recording /dev/full is incomplete"},
    }, 1);
}

TEST_F(HeadlessRun, ATerminationRequestStillWritesTheStateAndTrace)
{
    const struct {
        int signal;
        int exitCode;
    } cases[] = {{SIGTERM, 143}, {SIGHUP, 129}, {SIGINT, 130}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        const fs::path trace = dir / "t.jsonl";
        const fs::path state = dir / "s.json";
        fs::remove(trace);
        fs::remove(state);
        // No frame limit: only the signal ends this run.
        const pid_t pid = StartGame({"-batchmode", "-nographics", "--seed", "3", "--trace", trace.string(), "--state",
                                     state.string(), "--data-dir", (dir / "data").string()});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitUntilWritten(pid, PartFileOf(trace, pid)));
        ::kill(pid, c.signal);
        EXPECT_EQ(WaitForExit(pid), c.exitCode);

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
        EXPECT_FALSE(HasPartFiles(dir));
    }
}

TEST_F(HeadlessRun, ASecondSignalLeavesTheOldOutputsOrNone)
{
    const fs::path trace = dir / "t.jsonl";
    const fs::path state = dir / "s.json";
    const std::string earlier = "{\"earlier\": true}\n";
    std::ofstream(state) << earlier;
    const pid_t pid = StartGame({"-batchmode", "-nographics", "--seed", "3", "--trace", trace.string(), "--state",
                                 state.string(), "--data-dir", (dir / "data").string()});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntilWritten(pid, PartFileOf(trace, pid)));
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGTERM);
    WaitForExit(pid);   // killed by the second signal, or done before it came

    std::ifstream stateIn(state);
    const std::string text{std::istreambuf_iterator<char>(stateIn), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(text == earlier || !nlohmann::json::parse(text, nullptr, false).is_discarded()) << text;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
    }
    EXPECT_FALSE(HasPartFiles(dir));
}

TEST_F(HeadlessRun, ManyMatchesPlayOnByThemselvesAndEndWithASummary)
{
    const fs::path trace = dir / "t.jsonl";
    std::string output;
    ASSERT_EQ(RunGame("-batchmode -nographics --matches 3 --seed 5 --trace \"" + trace.string() + "\" --data-dir \"" +
                          (dir / "data").string() + "\"",
                      nullptr, &output),
              0);
    std::ifstream in(trace);
    int finished = 0;
    for (std::string line; std::getline(in, line);) {
        finished += nlohmann::json::parse(line)["name"] == "OnGameFinished";
    }
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(output.rfind("fivefold: 3 matches (", 0), 0u) << output;
    EXPECT_NE(output.find(" s of game time in "), std::string::npos) << output;
}

TEST_F(HeadlessRun, TheExitStatusTellsWhatWentWrongAndTheLastLineWhy)
{
    // Copies of the build's assets, each broken in one way.
    const auto assetsWith = [&](const char* name, const std::function<void(const fs::path&)>& damage) {
        const fs::path copy = dir / name;
        fs::copy(FIVEFOLD_ASSETS_DIR, copy, fs::copy_options::recursive);
        damage(copy);
        return copy.string();
    };
    const std::string noMaps = assetsWith("no-maps", [](const fs::path& a) {
        for (const auto& entry : fs::directory_iterator(a / "Maps")) {
            if (entry.path().extension() == ".json") fs::remove(entry.path());
        }
    });
    const std::string brokenMap = assetsWith("broken-map", [](const fs::path& a) {
        std::vector<fs::path> maps;
        for (const auto& entry : fs::directory_iterator(a / "Maps")) {
            if (entry.path().extension() == ".json") maps.push_back(entry.path());
        }
        std::sort(maps.begin(), maps.end());
        std::ofstream(maps.back()) << "{ not json";   // not the first map, which is the one played
    });
    fs::create_directories(dir / "empty");
    const struct {
        std::string args;
        int exitCode;
        std::string lastLine;
    } cases[] = {
        {"", 0, ""},
        {"--assets \"" + (dir / "empty").string() + "\"", 3, "could not be opened"},
        {"--assets \"" + noMaps + "\"", 4, "fivefold: the map did not load"},
        {"--assets \"" + brokenMap + "\"", 3, "fivefold: 1 asset problem during the run"},
        {"--state /dev/full", 1, "fivefold: an output file could not be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::string errors;
        EXPECT_EQ(RunGame("-batchmode --frames 60 --data-dir \"" + (dir / "data").string() + "\" " + c.args, &errors),
                  c.exitCode);
        if (c.exitCode == 0) {
            EXPECT_EQ(errors.find("fivefold:"), std::string::npos) << errors;
        } else {
            EXPECT_NE(LastLine(errors).find(c.lastLine), std::string::npos) << errors;
        }
    }
}

TEST_F(HeadlessRun, WithoutADisplayTheGameSaysHowToRunHeadless)
{
    // This test has its own process: the environment it changes is its own.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) ::unsetenv(name);
    std::string errors;
    EXPECT_EQ(RunGame("--frames 3 --data-dir \"" + (dir / "data").string() + "\"", &errors), 2);
    EXPECT_NE(errors.find("No display found. To play without a window, run headless:\n  " + App().string() +
                          " -batchmode -nographics --matches 1"),
              std::string::npos)
        << errors;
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
