// The executable end to end: a seeded headless match with --trace, --state and --matches, and
// command lines it must refuse.
#include "src/services/Keys.h"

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

// Runs the game's executable as a child process and judges it from outside, by its exit status,
// its printed text and the trace, state, recording and revenue files it leaves. RunGame goes
// through a shell and blocks until the run ends. Tests that send signals use StartGame instead,
// followed by WaitUntilWritten and WaitForExit. The fixture gives each test an empty folder and
// removes it afterwards. Replay tests first build a recording with WriteReplay and then play it.
// Several expectations depend on a fixed seed and frame count, so a change to gameplay or timing
// can move them.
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
    // A run that should have been refused or ended would otherwise play on until CTest gives up.
    // Only a hang guard: three whole matches of a sanitizer build on two loaded cores take minutes,
    // so the limit is ten (timeout's status 124 then fails the test).
    const std::string command = "timeout -k 5 600 \"" + App().string() + "\" " + arguments + " > \"" + out.string() +
                                "\" 2> \"" + err.string() + "\"";
    // The arguments pass through the shell as they are, so callers must put quotes round paths
    // themselves.
    const int status = std::system(command.c_str());
    // Removes the file whether or not the caller wanted its text, so runs leave nothing behind in
    // the temporary folder.
    const auto read = [](const fs::path& file, std::string* text) {
        if (text) {
            std::ifstream in(file);
            text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        fs::remove(file);
    };
    read(err, errors);
    read(out, output);
    // -1 means the shell itself did not exit normally; no real exit status has that value, so
    // comparisons with an expected status fail.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Trailing newlines are skipped first. For "a\nbc\n", `end` is 3 (the c) and `start` is 1, so the
// result is the two characters from index 2, "bc". Text that is empty or only newlines gives an
// empty string.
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
    // `argv` below points into these strings, so the vector must not grow or be destroyed before
    // the spawn. The executable's path comes first because it serves as argv[0].
    std::vector<std::string> all{App().string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    // posix_spawn finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The child's output is discarded, so tests that use StartGame can only look at files and the
    // exit status.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns its error instead of setting errno, and the pid is not to be relied on
    // after a failure, so it is set to -1 for callers to test.
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// Waits until `file` has something in it: the run is under way. False if the game ended first
// or a minute went by (far beyond any start-up here).
bool WaitUntilWritten(pid_t pid, const fs::path& file)
{
    // 6000 tries with 10 ms of sleep each make up the minute.
    for (int i = 0; i < 6000; ++i) {
        std::error_code ec;
        // The error code has to be checked as well: for a missing file, file_size returns the
        // largest unsigned value, which is also greater than 0.
        if (fs::file_size(file, ec) > 0 && !ec) return true;
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the game runs and its pid once it has ended. In
        // that case the child is reaped here, and WaitForExit must not be called for it.
        if (::waitpid(pid, &status, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Retries when a signal interrupts the wait. A child killed by a signal is reported the way shells
// do it, as 128 plus the signal's number, so SIGTERM (15) gives 143.
int WaitForExit(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The name under which the game writes an output while it is still running, such as
// t.jsonl.part-1234 for process 1234. It has to match the game's own naming, or WaitUntilWritten
// waits for a file that never appears.
fs::path PartFileOf(const fs::path& output, pid_t pid)
{
    return output.string() + ".part-" + std::to_string(pid);
}

// Looks for the marker anywhere in the name, so leftovers of any output and any process id count.
// Subfolders are not searched.
bool HasPartFiles(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".part-") != std::string::npos) return true;
    }
    return false;
}

// A command line that must fail: the exit status and a piece of what it printed.
struct Refusal {
    // Appended to the prefix given to ExpectRefusals and read by the shell, so paths in it need
    // their own quotes.
    std::string args;
    std::string message;
};

// Runs the cases one after another, each in a new process. The expectations do not stop the loop,
// so one wrong message does not hide the others, and the trace names the arguments that failed.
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
    // Without the executable the tests are skipped instead of failing. The folder is cleared
    // before use because an earlier process may have had the same id and left files there.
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
        // The last argument turns exceptions off: a broken line comes back as a discarded value,
        // and the check below can then print the line itself.
        auto parsed = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << line;
        events.push_back(parsed);
    }
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front()["name"], "OnMatchWillStart");

    // The bots fight (the player stands idle): rounds end by elimination well before their 30 s,
    // far more often than by time-out, and every death has a killer.
    std::vector<double> starts, ends;
    int finished = 0;
    int deaths = 0;
    int timeOuts = 0;
    for (const auto& e : events) {
        const std::string name = e["name"];
        if (name == "OnRoundStarted") {
            starts.push_back(e["time"]);
            // Compared after the push, so the rounds must be numbered from 1 without a gap.
            EXPECT_EQ(e["args"][0]["index"], static_cast<int>(starts.size()));
        } else if (name == "OnRoundEnded") {
            ends.push_back(e["time"]);
            timeOuts += e["args"][0]["result"] == "Draw" ? 1 : 0;
        } else if (name == "OnGameFinished") {
            ++finished;
        } else if (name == "OnCharacterDeathGlobal") {
            ++deaths;
            // A missing attacker is read as an empty string and so fails the check just like an
            // empty one.
            EXPECT_FALSE(e["args"][0].value("attacker", std::string()).empty()) << e.dump();
        }
    }
    // The winner needs a score of 5, so a match cannot have fewer than five rounds.
    ASSERT_GE(starts.size(), 5u);
    ASSERT_EQ(ends.size(), starts.size() - 1);   // the deciding round raises OnGameFinished instead
    // One seeded match is one sample of a fight that float noise in any query steers elsewhere.
    // Over seeds 1 to 48 about a sixth of all rounds time out, but a quarter is exceeded on about
    // one seed in four (this one among them since rays meet capsules by Bullet's GJK rule): half
    // still tells a fight from bots that do not find each other.
    EXPECT_LT(timeOuts * 2, static_cast<int>(ends.size())) << "fewer than half of the rounds time out";
    // `ends` is one shorter than `starts`, so the deciding round is left out. The half second
    // above 30 is a margin on the round's time limit.
    for (std::size_t i = 0; i < ends.size(); ++i) {
        EXPECT_LT(ends[i] - starts[i], 30.5) << "round " << i + 1;
    }
    // Each round that did not time out needs at least one death. With 8 ended rounds and 2 draws,
    // that is at least 6.
    EXPECT_GE(deaths, static_cast<int>(ends.size()) - timeOuts);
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
        // The comparison adds 1 for a score of exactly 5. Together with the upper limit above,
        // this means one winner and nobody past the mark.
        winners += score["score"] == 5;
    }
    EXPECT_EQ(winners, 1);
    // Every bot reports its mind; the player has none.
    EXPECT_TRUE(snapshot["characters"][0]["bot"].is_null());
    // Starts at 1 because character 0 is the player, checked just above.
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
    // Steady play is counted as part of the match, so its number can never be the larger one.
    EXPECT_LE(allocations["steadyPlay"].get<std::uint64_t>(), allocations["match"].get<std::uint64_t>());
    // Fights, deaths, ragdolls falling and revived, rounds turning over: all of it on what the
    // match made before its first round (the trace's own writing allocates nothing either).
    EXPECT_EQ(allocations["steadyPlay"], 0) << allocations << ", " << deaths << " deaths";
}

TEST_F(HeadlessRun, AnIdleMatchAllocatesNothingFromTheFirstRoundToTheEnd)
{
    // Rounds turn over, weapons are chosen and put away, the HUD's clock runs and interstitials
    // show between rounds: all of it on what the match made before its first round.
    const fs::path state = dir / "s.json";
    // The same seed as the full match above, but with --idle-bots. If this test passes and the
    // full match reports allocations, the fighting is the place to look; if both fail, look at the
    // rounds, the HUD or the interstitials.
    ASSERT_EQ(RunGame("-batchmode -nographics --seed 7 --matches 1 --idle-bots --state \"" + state.string() +
                      "\" --data-dir \"" + (dir / "data").string() + "\""),
              0);
    std::ifstream in(state);
    const auto snapshot = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(snapshot.is_discarded());
    EXPECT_EQ(snapshot["allocations"]["steadyPlay"], 0) << snapshot["allocations"];
}

TEST_F(HeadlessRun, BadCommandLinesAreRefusedWithOneLine)
{
    // The cases cover missing values, values of the wrong kind or out of range, and options that
    // exclude each other. The 20-digit frame count does not fit in 64 bits, so it must be refused,
    // not wrapped round. In "--screenshot -batchmode" the next option must not be taken for the
    // file name. All of them share exit status 2.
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
        {"--window 1280", "--window needs a size such as 1280x720"},
        {"--window 100x100", "each side 320 to 16384"},
        {"--window 1280x-720", "--window needs a size"},
        {"--window 99999x720", "--window needs a size"},
        {"-nographics --fullscreen", "--window and --fullscreen need graphics"},
        {"--ads-fail-rate 1.5", "--ads-fail-rate needs a share from 0 to 1, not '1.5'"},
        {"--ads-load-seconds soon", "--ads-load-seconds needs seconds from 0 to 3600, not 'soon'"},
        {"-batchmode --offline --matches 1", "--matches cannot finish a headless --offline run"},
    }, 2);
    // One line and a pointer to the help, not the whole usage.
    std::string errors;
    EXPECT_EQ(RunGame("--warp 9", &errors), 2);
    // Compares the whole output, so even one extra line on stderr fails.
    EXPECT_EQ(errors, "fivefold: unknown option '--warp'\ntry --help\n");
}

TEST_F(HeadlessRun, UnusableFilesAreRefusedBeforeTheRunStarts)
{
    const fs::path recording = dir / "garbage.rec";
    std::ofstream(recording) << "not a recording\n";
    const std::string d = dir.string();
    // The short frame limit only matters if a case is wrongly accepted: the run then ends after 5
    // frames instead of playing on.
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
    // A refused run must not have created the missing folder along the way.
    EXPECT_FALSE(fs::exists(dir / "missing"));
    if (::geteuid() != 0) {   // root writes into read-only folders
        fs::create_directories(dir / "read-only");
        // The owner may still list and enter the folder but not create files in it, so the refusal
        // has to come from trying to write, not from a missing path.
        fs::permissions(dir / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
        ExpectRefusals("-batchmode --frames 5 --data-dir \"" + d + "/data\" ", {
            {"--state \"" + d + "/read-only/s.json\"", "--state: '" + d + "/read-only/s.json' cannot be written"},
        }, 2);
        // Gives the owner full access again before TearDown deletes the tree.
        fs::permissions(dir / "read-only", fs::perms::owner_all);
    }
}

TEST_F(HeadlessRun, AnOutputMayNameNeitherTheReplayNorAnotherOutput)
{
    const fs::path recording = dir / "r.rec";
    const std::string kept = "the recording to replay\n";
    std::ofstream(recording) << kept;
    // The link points to a file that does not exist yet, so the game has to resolve it by path:
    // two outputs can only be compared as existing files once both are there.
    fs::create_symlink(dir / "x", dir / "link");
    const std::string d = dir.string();
    // The same file is named in different ways: by an identical path, through "./sub/..", where no
    // folder `sub` exists, and through the link. A comparison of the path strings alone would miss
    // the last two.
    ExpectRefusals("-batchmode --frames 5 --data-dir \"" + d + "/data\" ", {
        {"--trace \"" + d + "/r.rec\" --replay \"" + d + "/r.rec\"", "--trace: '" + d + "/r.rec' is the file --replay reads"},
        {"--state \"" + d + "/./sub/../r.rec\" --replay \"" + d + "/r.rec\"", "is the file --replay reads"},
        {"--trace \"" + d + "/x\" --state \"" + d + "/x\"", "--state: '" + d + "/x' is also the --trace file"},
        {"--trace \"" + d + "/x\" --record \"" + d + "/link\"", "is also the --trace file"},
    }, 2);
    std::ifstream in(recording);
    // The recording must keep its content: opening it for output before the check would already
    // have emptied it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), kept);
    // Neither output may have been created by the runs that named it twice.
    EXPECT_FALSE(fs::exists(dir / "x"));
    // Devices take any number of outputs.
    EXPECT_EQ(RunGame("-batchmode --frames 5 --data-dir \"" + d + "/data\" --trace /dev/null --state /dev/null"), 0);
}

TEST_F(HeadlessRun, AnOutputThatCannotBeWrittenFailsTheRun)
{
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    // /dev/full can be opened, but each write to it fails as if the disk were full. The checks
    // before the start therefore pass and the error appears only when data is written, hence exit
    // status 1 instead of 2.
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
    // The expected statuses are 128 plus the signal's number: 15, 1 and 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        const fs::path trace = dir / "t.jsonl";
        const fs::path state = dir / "s.json";
        // Both files are removed before each round, or the output of the previous signal could
        // pass for this one's.
        fs::remove(trace);
        fs::remove(state);
        // No frame limit: only the signal ends this run.
        const pid_t pid = StartGame({"-batchmode", "-nographics", "--seed", "3", "--trace", trace.string(), "--state",
                                     state.string(), "--data-dir", (dir / "data").string()});
        ASSERT_GT(pid, 0);
        // The signal must arrive while the game is running. Text in the trace's part file shows
        // that it has got that far.
        ASSERT_TRUE(WaitUntilWritten(pid, PartFileOf(trace, pid)));
        ::kill(pid, c.signal);
        // WaitForExit gives the same number for a game that the signal simply killed. The checks
        // on the files below are what tell an orderly end from a sudden one.
        EXPECT_EQ(WaitForExit(pid), c.exitCode);

        std::ifstream stateIn(state);
        const auto snapshot = nlohmann::json::parse(stateIn, nullptr, false);
        ASSERT_FALSE(snapshot.is_discarded());
        EXPECT_GT(snapshot["frame"].get<int>(), 0);
        std::ifstream in(trace);
        int lines = 0;
        for (std::string line; std::getline(in, line); ++lines) {
            // Each line has to parse, the last one included, so the trace may not break off in the
            // middle of a record.
            EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
        }
        EXPECT_GT(lines, 0);
        // No temporary name may be left once the outputs have their final ones.
        EXPECT_FALSE(HasPartFiles(dir));
    }
}

TEST_F(HeadlessRun, ASecondSignalLeavesTheOldOutputsOrNone)
{
    const fs::path trace = dir / "t.jsonl";
    const fs::path state = dir / "s.json";
    const std::string earlier = "{\"earlier\": true}\n";
    // Stands for the result of an earlier run, which must survive whole unless a complete new
    // state replaces it.
    std::ofstream(state) << earlier;
    const pid_t pid = StartGame({"-batchmode", "-nographics", "--seed", "3", "--trace", trace.string(), "--state",
                                 state.string(), "--data-dir", (dir / "data").string()});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntilWritten(pid, PartFileOf(trace, pid)));
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGTERM);
    // The exit status is not compared, because the timing of the second signal decides how the
    // process ends.
    WaitForExit(pid);   // killed by the second signal, or done before it came

    std::ifstream stateIn(state);
    const std::string text{std::istreambuf_iterator<char>(stateIn), std::istreambuf_iterator<char>()};
    // Accepts the old text unchanged or a complete new document. A truncated or empty file is
    // neither: an empty text does not parse as JSON.
    EXPECT_TRUE(text == earlier || !nlohmann::json::parse(text, nullptr, false).is_discarded()) << text;
    std::ifstream in(trace);
    // The trace may be missing after the second signal; the loop then has nothing to read and the
    // test still passes. If it exists, its lines must be whole.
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
        // Parses with exceptions on, so a broken line ends the test with a failure. The comparison
        // adds 1 for each finished match.
        finished += nlohmann::json::parse(line)["name"] == "OnGameFinished";
    }
    EXPECT_EQ(finished, 3);
    // rfind with position 0 only tries the start of the text, so the summary must be the first
    // thing on stdout.
    EXPECT_EQ(output.rfind("fivefold: 3 matches (", 0), 0u) << output;
    EXPECT_NE(output.find(" s of game time in "), std::string::npos) << output;
}

TEST_F(HeadlessRun, TheExitStatusTellsWhatWentWrongAndTheLastLineWhy)
{
    // Copies of the build's assets, each broken in one way.
    const auto assetsWith = [&](const char* name, const std::function<void(const fs::path&)>& damage) {
        const fs::path copy = dir / name;
        // Each case damages its own full copy, so the build's assets stay as they are and the
        // damage of one case does not reach another.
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
        // Directory iteration has no fixed order; sorting makes the choice of the last map the
        // same on each system.
        std::sort(maps.begin(), maps.end());
        std::ofstream(maps.back()) << "{ not json";   // not the first map, which is the one played
    });
    fs::create_directories(dir / "empty");
    // `lastLine` is a piece of the last line on stderr, not the whole of it. The first case is the
    // control: with nothing broken, the status is 0 and stderr has no "fivefold:" message.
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
            // Only the last line is searched, so the reason has to come after any other messages
            // of the run.
            EXPECT_NE(LastLine(errors).find(c.lastLine), std::string::npos) << errors;
        }
    }
}

TEST_F(HeadlessRun, WithoutADisplayTheGameSaysHowToRunHeadless)
{
    // This test has its own process: the environment it changes is its own.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) ::unsetenv(name);
    std::string errors;
    // Without -batchmode the game needs a window. The child inherits this process's environment,
    // from which the display variables were just removed.
    EXPECT_EQ(RunGame("--frames 3 --data-dir \"" + (dir / "data").string() + "\"", &errors), 2);
    EXPECT_NE(errors.find("No display found. To play without a window, run headless:\n  " + App().string() +
                          " -batchmode -nographics --matches 1"),
              std::string::npos)
        << errors;
}

TEST_F(HeadlessRun, ArgumentsAfterADoubleDashAreLeftToTheGame)
{
    std::string errors;
    // The same --warp is refused with status 2 when it stands before the double dash.
    EXPECT_EQ(RunGame("-batchmode --frames 2 --data-dir \"" + (dir / "data").string() + "\" -- -map 3 --warp", &errors), 0)
        << errors;
}

// A recording for --replay: one recorded frame gives the header (the names of the input map),
// then `frames` frames whose values `press` sets by name ("Vertical" is an axis; a button held
// and pressed reads 3).
void WriteReplay(const fs::path& recording, const std::string& dataArgs, int frames,
                 const std::function<void(int frame, const std::function<void(const std::string&, int)>& set)>& press)
{
    // Lets the game write the header, so the names and their order fit the current input map. The
    // assertion only leaves this function: a caller carries on after a failure here.
    ASSERT_EQ(RunGame("-batchmode --frames 1 --record \"" + recording.string() + "\"" + dataArgs), 0);
    std::ifstream in(recording);
    std::string header, line;
    std::getline(in, line);
    header += line + "\n";
    // One entry per section in the file's order: platform axes, platform buttons, touch axes,
    // touch buttons. The values of a frame are ordered differently, see below.
    std::size_t counts[4] = {};
    std::vector<std::string> names[4];
    for (std::size_t section = 0; section < 4 && std::getline(in, line); ++section) {
        header += line + "\n";
        // A section begins with a line holding a word, a space and the number of names that
        // follow, one per line.
        counts[section] = std::stoul(line.substr(line.find(' ') + 1));
        for (std::size_t i = 0; i < counts[section] && std::getline(in, line); ++i) {
            header += line + "\n";
            names[section].push_back(line);
        }
    }
    // Values in the order: platform axes, touch axes, platform buttons, touch buttons.
    const std::size_t axes = counts[0] + counts[2];
    // The size of one frame's row. With sections of 2, 3, 1 and 4 names there are 2 + 1 = 3 axes
    // and 10 values, and the second platform button is at index 3 + 1 = 4.
    const std::size_t values = axes + counts[1] + counts[3];
    const auto indexOf = [&](const std::string& name) {
        for (std::size_t i = 0; i < counts[0]; ++i) {
            if (names[0][i] == name) return i;
        }
        for (std::size_t i = 0; i < counts[1]; ++i) {
            if (names[1][i] == name) return axes + i;
        }
        ADD_FAILURE() << "the input map has no platform input " << name;
        // An unknown name gives the index one past the real values, so the caller's write goes to
        // the spare slot and the test fails by the message above.
        return values;
    };
    // Replaces the one-frame recording; its header has already been read into memory.
    std::ofstream out(recording, std::ios::trunc);
    out << header << "frames\n";
    // One slot more than is written out, to take values set under an unknown name.
    std::vector<int> v(values + 1);
    for (int frame = 0; frame < frames; ++frame) {
        // Each frame starts from zero, so an input lasts only for the frames in which `press` sets
        // it.
        std::fill(v.begin(), v.end(), 0);
        press(frame, [&](const std::string& name, int value) { v[indexOf(name)] = value; });
        for (std::size_t i = 0; i < values; ++i) {
            out << (i ? " " : "") << v[i];
        }
        out << "\n";
    }
}

TEST_F(HeadlessRun, AReplayedCrouchShowsInTheStateFile)
{
    const fs::path recording = dir / "r.rec";
    const fs::path state = dir / "s.json";
    const std::string data = " --data-dir \"" + (dir / "data").string() + "\"";
    // Crouch pressed once the first round is under way.
    WriteReplay(recording, data, 620, [](int frame, const auto& set) {
        // Pressed 20 frames before the end, so the state written after frame 620 should still show
        // the ability at work.
        if (frame == 600) set("Crouch", 3);
    });
    ASSERT_EQ(RunGame("-batchmode --seed 2 --frames 620 --replay \"" + recording.string() + "\" --state \"" +
                      state.string() + "\"" + data),
              0);
    std::ifstream stateIn(state);
    const auto snapshot = nlohmann::json::parse(stateIn, nullptr, false);
    ASSERT_FALSE(snapshot.is_discarded());
    ASSERT_EQ(snapshot["characters"][0]["actorId"], 0);
    // Auto-shooting may be active too, when an enemy happens to be under the crosshair.
    const auto& abilities = snapshot["characters"][0]["abilities"];
    // Searches the list instead of comparing it as a whole, since other abilities may be active at
    // the same time.
    EXPECT_NE(std::find(abilities.begin(), abilities.end(), "HeightChange"), abilities.end()) << abilities;
}

TEST_F(HeadlessRun, AReplayThatRunsAndJumpsAtTheLookoutEndsOnTopAndTracesTheClimb)
{
    const fs::path recording = dir / "r.rec";
    const fs::path state = dir / "s.json";
    const fs::path trace = dir / "t.json";
    const std::string data = " --data-dir \"" + (dir / "data").string() + "\"";
    // Once the round runs: forward from the spawn up to the lookout's wall, then a jump there.
    WriteReplay(recording, data, 1000, [](int frame, const auto& set) {
        // 200 frames of walking, a little over three seconds. The jump follows 20 frames after the
        // last of them, when the player already stands at the wall.
        if (frame >= 600 && frame < 800) set("Vertical", 1);
        if (frame == 820) set("Jump", 3);
    });
    ASSERT_EQ(RunGame("-batchmode --seed 2 --frames 1000 --replay \"" + recording.string() + "\" --state \"" +
                      state.string() + "\" --trace \"" + trace.string() + "\"" + data),
              0);
    std::ifstream stateIn(state);
    const auto snapshot = nlohmann::json::parse(stateIn, nullptr, false);
    ASSERT_FALSE(snapshot.is_discarded());
    const auto& player = snapshot["characters"][0];
    ASSERT_EQ(player["actorId"], 0);
    // Index 1 is the height. The tolerance of 0.05 tells standing on top from hanging at the edge
    // or standing below.
    EXPECT_NEAR(player["position"][1].get<double>(), 2.0, 0.05);   // on the lookout's top

    std::ifstream traceIn(trace);
    std::vector<bool> climbs;   // the player's Hang starts (true) and stops (false), in order
    for (std::string line; std::getline(traceIn, line);) {
        const auto record = nlohmann::json::parse(line, nullptr, false);
        // Parses without exceptions and passes over unreadable lines: only the player's Hang
        // records matter here.
        if (!record.is_discarded() && record["name"] == "OnCharacterAbilityActive" && record["scope"] == "Player" &&
            record["args"][0]["type"] == "Hang") {
            climbs.push_back(record["args"][1].get<bool>());
        }
    }
    // Exactly one start followed by one stop. A second attempt, or a climb still going on at the
    // end, would change the list.
    EXPECT_EQ(climbs, (std::vector<bool>{true, false}));
}

namespace {

// Lines that do not parse are kept as discarded values, not dropped, so that callers can check for
// them.
std::vector<nlohmann::json> ReadJsonLines(const fs::path& file)
{
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line, nullptr, false));
    }
    return lines;
}

// A missing file reads as an empty string, so a caller that needs the file must check for content
// itself.
std::string ReadWhole(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST_F(HeadlessRun, ForcedAdLoadFailuresReloadAfterTheBackOffInGameTime)
{
    const fs::path trace = dir / "t.jsonl";
    // 4500 frames are 75 s of game time, enough for the five waits checked below, which add up to
    // 2 + 4 + 8 + 16 + 32 = 62 s. A fail rate of 1 makes each load fail.
    ASSERT_EQ(RunGame("-batchmode -nographics --seed 7 --frames 4500 --ads-fail-rate 1 --trace \"" + trace.string() +
                      "\" --data-dir \"" + (dir / "data").string() + "\""),
              0);
    std::vector<std::string> sdks;
    std::vector<double> failedAt, loadStartedAt;
    std::vector<float> delays;
    for (const auto& e : ReadJsonLines(trace)) {
        ASSERT_FALSE(e.is_discarded());
        const std::string name = e["name"];
        if (name == "OnAdSdkStarted") sdks.push_back(e["args"][0]);
        if (name == "OnInterstitialLoadStarted") loadStartedAt.push_back(e["time"]);
        if (name == "OnInterstitialLoadFailed") {
            failedAt.push_back(e["time"]);
            // The first argument counts the failures from 1.
            EXPECT_EQ(e["args"][0], static_cast<int>(failedAt.size()));
            delays.push_back(e["args"][1]);
        }
        EXPECT_NE(name, "OnInterstitialShown");
    }
    // The order matters as well as the names: "mediation ready" comes only after all three have
    // started.
    EXPECT_EQ(sdks, (std::vector<std::string>{"attribution", "mediation", "revenue", "mediation ready"}));
    ASSERT_GE(failedAt.size(), 5u);
    const float backOff[] = {2, 4, 8, 16, 32};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(delays[i], backOff[i]) << i;
        ASSERT_GT(loadStartedAt.size(), i + 1);
        // Load i + 1 is the retry after failure i. It can only start on a frame, so it may be off
        // by one frame of 1/60 s, plus a little for rounding.
        EXPECT_NEAR(loadStartedAt[i + 1] - failedAt[i], backOff[i], 1.0 / 60 + 1e-3) << i;
    }
}

TEST_F(HeadlessRun, AdsPayARevenueLineEachAndTheKeysStayOutOfTheLogTraceAndState)
{
    const fs::path trace = dir / "t.jsonl";
    const fs::path state = dir / "s.json";
    const fs::path data = dir / "data";
    std::string errors, output;
    ASSERT_EQ(RunGame("-batchmode -nographics --seed 7 --matches 1 --trace \"" + trace.string() + "\" --state \"" +
                          state.string() + "\" --data-dir \"" + data.string() + "\"",
                      &errors, &output),
              0);
    int shown = 0;
    for (const auto& e : ReadJsonLines(trace)) {
        shown += e["name"] == "OnInterstitialShown";
    }
    EXPECT_GE(shown, 2);   // at launch, at the third round's preparation, at the end
    const auto revenue = ReadJsonLines(data / "ad-revenue.jsonl");
    // One record for each interstitial shown: a missing record and a doubled one both fail.
    EXPECT_EQ(static_cast<int>(revenue.size()), shown);   // an impression pays when it is displayed
    for (const auto& record : revenue) {
        ASSERT_FALSE(record.is_discarded());
        EXPECT_EQ(record["userId"], "user_id");
        EXPECT_GT(record["revenueUsd"].get<double>(), 0.0);
    }

    const std::string outputs[] = {ReadWhole(trace), ReadWhole(state), ReadWhole(data / "fivefold.log"), errors, output};
    // An absent log would read as empty and pass the search below without having been looked at.
    ASSERT_FALSE(outputs[2].empty());
    for (const std::string& key : {Services::Keys::MediationSdkKey(), Services::Keys::InterstitialUnitId(),
                                   Services::Keys::AttributionApiKey(), Services::Keys::RevenueAppId(),
                                   Services::Keys::RevenueAppKey()}) {
        // An empty key would be found at position 0 of each text and be reported as written out,
        // so it is caught here first.
        ASSERT_FALSE(key.empty());
        for (const std::string& text : outputs) {
            // The message does not name the key, so that a failure does not print it into the
            // test's own output.
            EXPECT_EQ(text.find(key), std::string::npos) << "a key of the build was written out";
        }
    }
}

TEST_F(HeadlessRun, OfflineTheFirstInterstitialRequestStopsTheGameWithThePopup)
{
    const fs::path trace = dir / "t.jsonl";
    const fs::path state = dir / "s.json";
    ASSERT_EQ(RunGame("-batchmode -nographics --seed 7 --offline --frames 5400 --trace \"" + trace.string() +
                      "\" --state \"" + state.string() + "\" --data-dir \"" + (dir / "data").string() + "\""),
              0);
    // -1 means that no request has been seen yet; game time is never negative, so the first
    // request can be told from later ones.
    double requestedAt = -1.0, lastTime = 0.0;
    int popups = 0, failures = 0, shown = 0, roundsStarted = 0;
    for (const auto& e : ReadJsonLines(trace)) {
        const std::string name = e["name"];
        lastTime = e["time"];
        failures += name == "OnInterstitialLoadFailed";   // nothing loads offline
        shown += name == "OnInterstitialShown";
        if (name == "OnInterstitialRequested" && requestedAt < 0.0) requestedAt = lastTime;
        if (name == "OnNoConnectionPopup") {
            EXPECT_EQ(e["args"][0], true);
            ++popups;
        }
        roundsStarted += name == "OnRoundStarted";
    }
    EXPECT_GT(failures, 0);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(popups, 1);
    EXPECT_GT(requestedAt, 0.0);      // the third round's preparation
    // The last event in the trace carries the time of the first request, so nothing was traced at
    // any later game time.
    EXPECT_EQ(lastTime, requestedAt);
    // The request falls into the preparation of round three, which therefore never starts.
    EXPECT_EQ(roundsStarted, 2);
    // Game time stood still from the request to the last of the 5400 frames (90 s of them).
    std::ifstream stateIn(state);
    const auto snapshot = nlohmann::json::parse(stateIn, nullptr, false);
    ASSERT_FALSE(snapshot.is_discarded());
    // Frames go on being counted while game time stands still, so the run still reaches its frame
    // limit and exits with 0.
    EXPECT_EQ(snapshot["frame"], 5400);
    EXPECT_NEAR(snapshot["time"].get<double>(), requestedAt, 1e-3);
}
