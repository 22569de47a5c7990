// fivefold-sim end to end: with a stand-in game (data/fake-game.sh) a match process that dies,
// fails or hangs is reported with its seed while the run goes on, shards merged equal the whole
// run, and a stopped run writes what finished; with the real
// game a short run adds up what the game's --result files hold, and the game refuses a --result
// it cannot write.
#include "MatchRunner.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string Sim = std::string(FIVEFOLD_BIN_DIR) + "/fivefold-sim";
const std::string FakeGame = std::string(FIVEFOLD_SIM_TEST_DATA) + "/fake-game.sh";

// Runs a shell command line; its exit status, and what it wrote on stderr in `errors`.
int RunCommand(const std::string& command, const TestSupport::TempDir& dir, std::string* errors = nullptr)
{
    const std::string err = dir / "stderr.txt";
    // Far beyond any run here; timeout's 124 then fails the test instead of hanging it.
    const int status = std::system(("timeout -k 5 600 " + command + " 2> \"" + err + "\"").c_str());
    if (errors) {
        std::ifstream in(err);
        errors->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

json Read(const std::string& path)
{
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
}

// What two runs of the same seeds share: everything but the measured memory.
json Comparable(json summary)
{
    summary.erase("peakMemoryKb");
    summary["options"].erase("shard");
    return summary;
}

TEST(SimRun, AMatchProcessThatDiesIsReportedWithItsSeedAndTheRunGoesOn)
{
    TestSupport::TempDir dir;
    std::string errors;
    const int status = RunCommand("env FAKE_CRASH_SEED=12 FAKE_FAIL_SEED=14 FAKE_HANG_SEED=15 " + Sim + " --game " + FakeGame +
                                      " --matches 6 --seed 10 --jobs 3 --timeout 1 --work " + (dir / "work") + " -o " +
                                      (dir / "run.json"),
                                  dir, &errors);
    EXPECT_EQ(status, 1) << "a failed match makes the run's status 1\n" << errors;
    const json s = Read(dir / "run.json");
    ASSERT_TRUE(s.is_object()) << errors;
    EXPECT_EQ(s["seeds"], json({10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(s["overall"]["matches"], 3) << "every other seed still played";
    ASSERT_EQ(s["crashes"].size(), 3u);
    EXPECT_EQ(s["crashes"][0]["seed"], 12);
    EXPECT_EQ(s["crashes"][0]["kind"], "crash");
    EXPECT_EQ(s["crashes"][0]["code"], 11);
    EXPECT_EQ(s["crashes"][0]["reason"], "killed by SIGSEGV");
    EXPECT_EQ(s["crashes"][1]["seed"], 14);
    EXPECT_EQ(s["crashes"][1]["kind"], "exit");
    EXPECT_EQ(s["crashes"][1]["reason"], "exit status 4: fivefold: the map did not load (see above)");
    EXPECT_EQ(s["crashes"][2], json::parse(R"({"seed": 15, "kind": "timeout", "code": 9, "reason": "no result after 1 s: killed"})"));
    EXPECT_NE(errors.find("seed 12 failed (crash): killed by SIGSEGV; its log: " + (dir / "work/12/stderr.txt")), std::string::npos)
        << errors;
    EXPECT_TRUE(fs::exists(dir / "work/12/stderr.txt")) << "a failed match keeps its files";
    EXPECT_FALSE(fs::exists(dir / "work/11")) << "a match that worked leaves nothing behind";
    const std::size_t last = errors.find("fivefold-sim: 6/6 matches, ");
    ASSERT_NE(last, std::string::npos) << errors;
    const std::string line = errors.substr(last, errors.find('\n', last) - last);
    EXPECT_NE(line.find(" matches/s, done in "), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 10), ", 3 failed") << line;
    EXPECT_TRUE(fs::exists(dir / "run.html"));
}

TEST(SimRun, ShardsMergedEqualTheWholeRun)
{
    TestSupport::TempDir dir;
    const std::string common = Sim + " --game " + FakeGame + " --matches 7 --seed 40 --jobs 2 --map Depot";
    ASSERT_EQ(RunCommand(common + " -o " + (dir / "whole.json"), dir), 0);
    std::string shards;
    for (int k = 1; k <= 3; ++k) {
        const std::string out = dir / ("shard-" + std::to_string(k) + ".json");
        ASSERT_EQ(RunCommand(common + " --shard " + std::to_string(k) + "/3 -o " + out, dir), 0);
        shards += " " + out;
    }
    std::string errors;
    ASSERT_EQ(RunCommand(Sim + " merge" + shards + " -o " + (dir / "merged.json"), dir, &errors), 0) << errors;
    const json whole = Read(dir / "whole.json");
    EXPECT_EQ(Comparable(Read(dir / "merged.json")), Comparable(whole));
    EXPECT_EQ(whole["peakMemoryKb"]["bySeed"].size(), 7u);
    // The stand-in game lists --map in its --help, so the map was passed and every match is on it.
    EXPECT_EQ(whole["options"]["passedToGame"], json({"--map", "--autopilot"}));
    EXPECT_EQ(whole["maps"].size(), 1u);
    EXPECT_EQ(whole["maps"]["Depot"]["matches"], 7);

    EXPECT_EQ(RunCommand(Sim + " merge " + (dir / "shard-1.json") + " " + (dir / "shard-1.json") + " -o " + (dir / "twice.json"), dir, &errors), 2);
    EXPECT_NE(errors.find("is in both summaries"), std::string::npos) << errors;
    std::ofstream(dir / "broken.json") << R"({"version": 1, "options": {}, "seeds": [1], "overall": {"matches": "x"}})";
    EXPECT_EQ(RunCommand(Sim + " merge " + (dir / "broken.json") + " -o " + (dir / "bad.json"), dir, &errors), 2);
    EXPECT_NE(errors.find(dir / "broken.json" + ": /overall/matches is not a count"), std::string::npos) << errors;
}

// A match process's peak memory is its own: a simulator that holds a lot of memory (here this
// test, with 256 MiB written) does not lend it to the processes it starts. Started directly, a
// process inherits the starter's peak (the control row, which shows the test can tell).
TEST(SimRun, AMatchProcessReportsItsOwnPeakMemory)
{
    constexpr std::size_t BallastBytes = std::size_t(256) << 20;
    std::vector<unsigned char> ballast(BallastBytes, 1);
    struct Case {
        const char* name;
        std::string launcher;
        bool inheritsOurPeak;
    };
    for (const Case& c : {Case{"through the launcher", Sim, false}, Case{"started directly", "", true}}) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        Sim::MatchRunner runner({FakeGame, {}, 1, dir / "work", 60.0, false, c.launcher});
        std::vector<Sim::MatchOutcome> outcomes;
        runner.Run({3}, [&](const Sim::MatchOutcome& o) { outcomes.push_back(o); }, nullptr);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_TRUE(outcomes[0].ok) << outcomes[0].failure.reason;
        EXPECT_EQ(outcomes[0].match["map"], "Courtyard");
        const std::uint64_t ballastKb = BallastBytes / 1024;
        if (c.inheritsOurPeak) {
            EXPECT_GE(outcomes[0].peakMemoryKb, ballastKb);
        } else {
            EXPECT_GT(outcomes[0].peakMemoryKb, 0u);
            EXPECT_LT(outcomes[0].peakMemoryKb, ballastKb / 4);
        }
    }
    EXPECT_EQ(ballast[BallastBytes / 2], 1);
}

// The real game: two seeded autopilot matches on one weapon add up their rounds, and the game's steady-play allocations are those it reports in --state, so recording the
// result adds none.
TEST(SimRun, RealMatchesAddUpTheirResultFiles)
{
    TestSupport::TempDir dir;
    std::string errors;
    ASSERT_EQ(RunCommand(Sim + " --matches 2 --seed 5 --jobs 2 --weapon Shotgun -o " + (dir / "real.json"), dir, &errors), 0) << errors;
    const json s = Read(dir / "real.json");
    EXPECT_TRUE(s["crashes"].empty());
    EXPECT_EQ(s["overall"]["matches"], 2);
    int decided = s["overall"]["draws"].get<int>();
    for (const auto& [team, wins] : s["overall"]["wins"].items()) {
        decided += wins.get<int>();
    }
    EXPECT_EQ(decided, 2) << "every match is won or drawn";
    EXPECT_GE(s["overall"]["rounds"]["count"].get<int>(), 10);
    EXPECT_GT(s["peakMemoryKb"]["max"].get<int>(), 1000);
    // Two processes of one game: the later seed's peak is the earlier one's, give or take.
    EXPECT_NEAR(s["peakMemoryKb"]["growth"].get<double>(), 1.0, 0.25);
    EXPECT_EQ(s["options"]["weapon"], "Shotgun");
    EXPECT_EQ(s["options"]["passedToGame"], json({"--weapon", "--autopilot"})) << errors;
    for (const auto& [weapon, figures] : s["overall"]["weapons"].items()) {
        EXPECT_EQ(weapon, "Shotgun") << "only the weapon asked for is drawn, by the player and the bots";
    }

    const std::string game = std::string(FIVEFOLD_BIN_DIR) + "/fivefold";
    const std::string run = game + " -batchmode -nographics --seed 5 --matches 1 --data-dir " + (dir / "data") +
                            " --result " + (dir / "result.json") + " --state " + (dir / "state.json") + " > /dev/null";
    ASSERT_EQ(RunCommand(run, dir, &errors), 0) << errors;
    const json result = Read(dir / "result.json");
    const json state = Read(dir / "state.json");
    ASSERT_EQ(result["matches"].size(), 1u);
    const json& match = result["matches"][0];
    EXPECT_EQ(result["seed"], 5);
    EXPECT_TRUE(match["decided"].get<bool>());
    EXPECT_EQ(match["map"], "Courtyard");
    EXPECT_EQ(match["allocations"], state["allocations"]);
    for (const json& round : match["rounds"]) {
        EXPECT_TRUE(round["end"] == "timeOut" || round["end"] == "elimination") << round;
        EXPECT_GT(round["length"].get<double>(), 0.0);
        EXPECT_LE(round["length"].get<double>(), 30.0 + 1e-3) << "no round outlasts its time";
    }
    // The winner is the team with the most points; equal best scores are a draw.
    ASSERT_EQ(match["teams"].size(), 2u);
    const json& a = match["teams"][0];
    const json& b = match["teams"][1];
    const json expected = a["score"] == b["score"] ? json(nullptr) : a["score"] > b["score"] ? a["teamId"] : b["teamId"];
    EXPECT_EQ(match["winnerTeamId"], expected);
}

// A result file the game could not write, or one that is another output, is refused before the
// run starts (nothing is played to be lost at the end); so is a map, weapon or skill the game
// does not have, with one line saying what there is.
TEST(SimRun, TheGameRefusesAResultFileOrAnUnknownChoiceBeforeTheRun)
{
    TestSupport::TempDir dir;
    const std::string game = std::string(FIVEFOLD_BIN_DIR) + "/fivefold -batchmode -nographics --matches 1 --data-dir " + (dir / "data");
    struct Case {
        std::string arguments;
        std::string error;
    };
    for (const Case& c : {Case{"--result " + (dir / "none/r.json"), "--result: the folder '" + (dir / "none") + "' does not exist"},
                          Case{"--result " + (dir / "r.json") + " --state " + (dir / "r.json"),
                               "--result: '" + (dir / "r.json") + "' is also the --state file"},
                          Case{"--result", "--result needs a file"},
                          Case{"--map Harbour", "fivefold: --map: no map named 'Harbour' (the maps: Courtyard, Depot, Rooftops)\n"},
                          Case{"--map courtyard", "no map named 'courtyard'"},
                          Case{"--map", "--map needs a map name"},
                          Case{"--weapon Laser", "fivefold: --weapon: no weapon named 'Laser' (the weapons: Marksman, Pistol, Rifle, Shotgun)\n"},
                          Case{"--skill mad", "--skill needs easy, normal or hard, not 'mad'"},
                          Case{"--bot-skill --seed 1", "--bot-skill needs easy, normal or hard"}}) {
        std::string errors;
        EXPECT_EQ(RunCommand(game + " " + c.arguments + " > /dev/null", dir, &errors), 2) << c.arguments;
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    }
}

// --map plays that map from the first match, whatever the saved progression says, and leaves
// the saved progression where it was.
TEST(SimRun, EachMapOptionPlaysThatMap)
{
    TestSupport::TempDir dir;
    for (const std::string map : {"Courtyard", "Depot", "Rooftops"}) {
        const std::string result = dir / (map + ".json");
        std::string errors;
        ASSERT_EQ(RunCommand(std::string(FIVEFOLD_BIN_DIR) + "/fivefold -batchmode -nographics --seed 2 --frames 120 --skill hard --map " +
                                 map + " --data-dir " + (dir / "data") + " --result " + result + " > /dev/null",
                             dir, &errors),
                  0)
            << errors;
        const json r = Read(result);
        ASSERT_EQ(r["matches"].size(), 1u) << r;
        EXPECT_EQ(r["matches"][0]["map"], map);
    }
}

// SIGTERM (or Ctrl-C) stops a run: no new match starts, the running one finishes and counts, and
// the summary of what finished is written with the run marked interrupted.
TEST(SimRun, AStoppedRunWritesWhatFinished)
{
    TestSupport::TempDir dir;
    std::vector<std::string> args{Sim, "--game", FakeGame, "--matches", "10", "--seed", "20", "--jobs", "1",
                                  "--work", dir / "work", "-o", dir / "stopped.json"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment{"FAKE_SLOW_SEED=20"};
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, (dir / "sim-stderr.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    pid_t sim = -1;
    ASSERT_EQ(posix_spawn(&sim, argv[0], &files, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&files);
    // The first match's folder exists once its process is being started; it runs for a second.
    for (int i = 0; i < 30000 && !fs::exists(dir / "work/20"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(fs::exists(dir / "work/20"));
    ::kill(sim, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(sim, &status, 0), sim);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    const json s = Read(dir / "stopped.json");
    ASSERT_TRUE(s.is_object());
    EXPECT_EQ(s["options"]["interrupted"], true);
    ASSERT_FALSE(s["seeds"].empty());
    EXPECT_EQ(s["seeds"][0], 20) << "the running match finished and counts";
    EXPECT_LT(s["seeds"].size(), 10u) << "no match started after the signal";
    EXPECT_EQ(s["overall"]["matches"], s["seeds"].size());
    EXPECT_TRUE(s["crashes"].empty());
}

} // namespace
