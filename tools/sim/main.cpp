// fivefold-sim: plays seeded headless matches in processes of their own and writes what they
// add up to (a JSON summary and an HTML report), or merges the summaries of shards.
#include "MatchRunner.h"
#include "Progress.h"
#include "Report.h"
#include "SimCommandLine.h"
#include "Summary.h"

#include "engine/platform/OutputFile.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#ifndef FIVEFOLD_ASSETS_DIR
// A build can define this itself; the fallback is a relative path, so it is looked up from the
// folder the program is started in.
#define FIVEFOLD_ASSETS_DIR "assets"
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Set from the signal handler, polled by the stop callback in Run and read once more when the
// matches are over. Atomic because a signal can arrive at any moment.
std::atomic<bool> g_stop{false};

// Very little may be done inside a signal handler, so it only raises the flag; Run does the
// writing and printing later in normal code.
extern "C" void OnStopSignal(int) { g_stop.store(true); }

// Hands the code back so that callers can report and leave in one statement. Here 2 stands for
// unusable input or setup, 3 for an output that could not be written.
int Fail(int code, const std::string& message)
{
    std::fprintf(stderr, "fivefold-sim: %s\n", message.c_str());
    return code;
}

// This executable, which also launches the match processes (empty when it cannot be told).
std::string SelfPath()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

std::string DefaultGame()
{
    const std::string self = SelfPath();
    // The game is expected next to this executable: /opt/sim/fivefold-sim gives /opt/sim/fivefold.
    return self.empty() ? "fivefold" : (fs::path(self).parent_path() / "fivefold").string();
}

bool WriteText(const std::string& path, const std::string& text, std::string& error)
{
    Engine::OutputFile out;
    if (!out.Open(path, error)) {
        return false;
    }
    std::fwrite(text.data(), 1, text.size(), out.Handle());
    return out.Commit(error);
}

// The summary and the report beside it; the outlines of the maps come from `assets`.
int WriteOutputs(const Sim::Summary& summary, const std::string& output, const std::string& assets)
{
    // Built once and used for both files, so the summary and the report show the same figures.
    const json j = summary.ToJson();
    std::map<std::string, Sim::MapOutline> outlines;
    for (const auto& [map, tally] : summary.Maps()) {
        Sim::MapOutline outline;
        std::string error;
        // A map without an outline is not fatal: it is left out of `outlines`, a message says so,
        // and both files are still written.
        if (Sim::LoadMapOutline(assets, map, outline, error)) {
            outlines[map] = std::move(outline);
        } else {
            std::fprintf(stderr, "fivefold-sim: the heat map of %s has no outline: %s\n", map.c_str(), error.c_str());
        }
    }
    std::string error;
    if (!WriteText(output, j.dump(2) + '\n', error)) {
        return Fail(3, "cannot write the summary '" + output + "': " + error);
    }
    const std::string report = Sim::ReportPathFor(output);
    if (!WriteText(report, Sim::BuildReport(j, outlines), error)) {
        return Fail(3, "cannot write the report '" + report + "': " + error);
    }
    std::fprintf(stderr, "fivefold-sim: wrote %s and %s\n", output.c_str(), report.c_str());
    return 0;
}

// Tests the summary and report paths up front. Run calls it before the first match, so a bad -o is
// reported at once and not after hours of play. `error` is set only when the result is false.
bool CheckOutputs(const std::string& output, std::string& error)
{
    std::string problem;
    for (const std::string& path : {output, Sim::ReportPathFor(output)}) {
        if (!Engine::OutputFile::CanWrite(path, problem)) {
            error = problem;
            return false;
        }
    }
    return true;
}

// Reads and adds up the inputs in the order given. The first one that cannot be used ends the
// merge with 2, before any output is touched.
int Merge(const Sim::SimOptions& o, const std::string& assets)
{
    Sim::Summary merged;
    for (const std::string& input : o.inputs) {
        std::ifstream in(input);
        if (!in) {
            return Fail(2, input + ": cannot be read");
        }
        // With exceptions turned off, a syntax error comes back as a discarded value, which the
        // next test catches.
        const json j = json::parse(in, nullptr, false);
        if (j.is_discarded()) {
            return Fail(2, input + ": not JSON");
        }
        Sim::Summary shard;
        std::string error;
        if (!Sim::Summary::FromJson(j, shard, error)) {
            return Fail(2, input + ": " + error);
        }
        if (!merged.Merge(shard, error)) {
            return Fail(2, input + ": " + error);
        }
    }
    // The sum can span several shards, so a single shard's label such as "1/4" would no longer
    // describe it.
    merged.options.erase("shard");
    std::string error;
    if (!CheckOutputs(o.output, error)) {
        return Fail(2, "-o: " + error);
    }
    return WriteOutputs(merged, o.output, assets);
}

int Run(const Sim::SimOptions& o, const std::string& assets)
{
    const std::string game = o.game.empty() ? DefaultGame() : o.game;
    // Checked once here, so that a wrong path gives one clear message instead of a failure for
    // every seed.
    if (::access(game.c_str(), X_OK) != 0) {
        return Fail(2, "the game '" + game + "' cannot be run (name it with --game PATH)");
    }
    std::string error;
    if (!CheckOutputs(o.output, error)) {
        return Fail(2, "-o: " + error);
    }
    std::string workDir = o.workDir;
    const bool ownWork = workDir.empty();
    if (ownWork) {
        // mkdtemp replaces the six X's in place, so it needs a writable buffer, and afterwards
        // `pattern` holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "fivefold-sim-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            return Fail(2, "cannot create a work folder under " + fs::temp_directory_path().string());
        }
        workDir = pattern;
    } else {
        std::error_code ec;
        // The error code is not looked at, because the is_directory test below covers both a
        // failed creation and a path that is an ordinary file.
        fs::create_directories(workDir, ec);
        if (!fs::is_directory(workDir)) {
            return Fail(2, "--work: '" + workDir + "' is not a folder");
        }
    }

    // What the game takes today is passed; the rest is recorded and said once.
    const std::string help = Sim::GameHelpText(game, workDir);
    std::vector<std::string> gameOptions;
    json passed = json::array();
    json options = {{"seed", o.seed}, {"matches", o.matches}, {"shard", std::to_string(o.shardIndex) + "/" + std::to_string(o.shardCount)}};
    // Each value is recorded under its flag's name without the dashes, or as null when it was not
    // given; `passedToGame` later tells which flags really reached the game.
    for (const auto& [flag, value] : {std::pair{"--map", o.map}, {"--weapon", o.weapon}, {"--skill", o.skill}}) {
        const std::string name = std::string(flag).substr(2);
        options[name] = value.empty() ? json(nullptr) : json(value);
        if (value.empty()) {
            continue;
        }
        // The two spaces before and the one after make this match a whole help entry: "  --map "
        // is not found in "  --maps N", nor where a sentence mentions --map after a single space.
        if (help.find(std::string("  ") + flag + " ") != std::string::npos) {
            gameOptions.insert(gameOptions.end(), {flag, value});
            passed.push_back(flag);
        } else {
            std::fprintf(stderr, "fivefold-sim: the game takes no %s yet; the matches are not restricted by %s %s\n", flag,
                         name.c_str(), value.c_str());
        }
    }
    options["autopilot"] = o.autopilot;
    if (o.autopilot) {
        if (help.find("  --autopilot ") != std::string::npos) {
            gameOptions.push_back("--autopilot");
            passed.push_back("--autopilot");
        } else {
            std::fprintf(stderr, "fivefold-sim: the game takes no --autopilot; nobody plays the player's character\n");
        }
    }
    options["passedToGame"] = passed;
    // Only a folder named by the user is passed on; the default that main picks serves the map
    // outlines alone.
    if (!o.assets.empty()) {
        gameOptions.insert(gameOptions.end(), {"--assets", o.assets});
    }

    const std::vector<std::uint64_t> seeds = Sim::ShardSeeds(o.seed, o.matches, o.shardIndex, o.shardCount);
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of one
    // job.
    const int jobs = o.jobs > 0 ? o.jobs : std::max(1, int(std::thread::hardware_concurrency()));
    // Installed only now, so during the setup above an interrupt still has its usual effect; from
    // here on it just raises g_stop.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    Sim::MatchRunner runner({game, gameOptions, jobs, workDir, o.timeoutSeconds, o.keepWork, SelfPath()});
    Sim::Progress progress(seeds.size(), stderr, ::isatty(STDERR_FILENO) == 1);
    // Each result is added up as its process ends and then dropped, so the simulator's memory
    // does not grow with the matches (the summary keeps counts, sums and the map points only).
    Sim::Summary summary;
    summary.options = options;
    std::size_t done = 0;
    bool anyFailed = false;
    runner.Run(
        seeds,
        [&](const Sim::MatchOutcome& outcome) {
            if (outcome.ok) {
                summary.AddMatch(outcome.seed, outcome.match, outcome.peakMemoryKb);
            } else {
                // The progress display and this message share stderr, so the display is
                // interrupted before the message is printed.
                progress.Interrupt();
                std::fprintf(stderr, "fivefold-sim: seed %llu failed (%s): %s; its log: %s\n",
                             static_cast<unsigned long long>(outcome.seed), outcome.failure.kind.c_str(),
                             outcome.failure.reason.c_str(), outcome.logPath.empty() ? "none" : outcome.logPath.c_str());
                summary.AddFailure(outcome.failure);
                anyFailed = true;
            }
            // Failed matches count as done too; the increment comes first, so the first outcome
            // reports 1.
            progress.Update(++done, !outcome.ok);
        },
        [] { return g_stop.load(); });
    progress.Finish();

    rusage self{};
    // Has to come before WriteOutputs, since the summary must hold the figure when it is turned
    // into JSON.
    if (::getrusage(RUSAGE_SELF, &self) == 0) {
        summary.AddSimulatorPeak(static_cast<std::uint64_t>(self.ru_maxrss));   // KiB; its children are not in it
    }
    // Read once, so that the mark in the summary and the exit status agree even if a signal
    // arrives while the files are being written.
    const bool interrupted = g_stop.load();
    if (interrupted) {
        summary.options["interrupted"] = true;
    }
    if (const int code = WriteOutputs(summary, o.output, assets)) {
        return code;
    }
    // Only a folder created here is removed, and only after a run without failures; one named with
    // --work always stays.
    if (ownWork && !anyFailed && !o.keepWork) {
        std::error_code ec;
        fs::remove_all(workDir, ec);
    }
    // 130 is the shell's convention for SIGINT (128 + 2), used here for SIGTERM as well, and it
    // takes precedence over 1, which means that some match failed although the outputs were
    // written.
    return interrupted ? 130 : anyFailed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // This executable is also started as the launcher of match processes, so that case is handled
    // before the normal option parser sees the arguments.
    if (!args.empty() && args[0] == Sim::LauncherArgument) {
        return Sim::RunLauncher({args.begin() + 1, args.end()});
    }
    Sim::SimOptions options;
    std::string error;
    if (!Sim::ParseSimCommandLine(args, options, error)) {
        std::fprintf(stderr, "fivefold-sim: %s\ntry --help\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(Sim::SimUsageText(), stdout);
        return 0;
    }
    const std::string assets = options.assets.empty() ? FIVEFOLD_ASSETS_DIR : options.assets;
    return options.merge ? Merge(options, assets) : Run(options, assets);
}
