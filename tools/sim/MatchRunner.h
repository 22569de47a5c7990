#pragma once
// Plays seeded matches, each in a process of its own, a fixed number at a time:
//
//   <game> -batchmode -nographics --seed S --matches 1 --result <work>/<S>/result.json
//          --data-dir <work>/<S>/data <passed options>
//
// A process that is killed by a signal, exits with a failing status, outlives the time limit
// (it is then killed) or leaves no readable result becomes a Failure with its seed; the run
// goes on with the next seed. The peak memory of each process comes from wait4's rusage.
// The folder of a match that worked is removed; a failed one keeps its stderr.txt.
//
// A process started straight from the simulator reports the simulator's own peak resident
// memory as its own when that is larger (the kernel carries it over from the address space the
// child started in). So each game is started by a launcher (fivefold-sim itself, given
// LauncherArgument first) that starts the game as its own child and exits at once: the game is
// then adopted by the simulator (a child subreaper), which waits for it as before, and its
// rusage holds its own peak only.
#include "Summary.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Sim {

struct RunnerOptions {
    std::string game;                      // the game's executable
    std::vector<std::string> gameOptions;  // passed after the fixed ones
    int jobs = 1;                          // processes at a time
    std::string workDir;                   // one folder per seed below it
    double timeoutSeconds = 600.0;         // per match process
    bool keepWork = false;                 // keep the folders of matches that worked
    std::string launcher;                  // see above; empty: start the game directly
};

struct MatchOutcome {
    std::uint64_t seed = 0;
    bool ok = false;
    nlohmann::json match;           // the result's first match when ok
    std::uint64_t peakMemoryKb = 0;
    Failure failure;                // when not ok
    std::string logPath;            // the failed process's stderr
};

class MatchRunner {
public:
    explicit MatchRunner(RunnerOptions options);

    // Plays every seed; `onDone` is called as each process ends (in the order they end).
    // `stopRequested` is polled: once it returns true no new process starts, the running ones
    // are waited for and the processes stopped by it are not reported.
    void Run(const std::vector<std::uint64_t>& seeds, const std::function<void(const MatchOutcome&)>& onDone,
             const std::function<bool()>& stopRequested);

private:
    RunnerOptions m_options;
};

// `launcher LauncherArgument GAME ARGS...` runs RunLauncher({GAME, ARGS...}).
inline constexpr const char* LauncherArgument = "--launch-match";
// Starts `arguments` as a child (with this process's standard files), writes its process id, or
// minus the errno value when it cannot start, on file descriptor 3 and returns without waiting.
int RunLauncher(const std::vector<std::string>& arguments);

// The game's --help text, to learn which options it takes; empty when it cannot be run.
std::string GameHelpText(const std::string& game, const std::string& workDir);

} // namespace Sim
