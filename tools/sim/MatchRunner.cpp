/*
 * Runs one game process per seed, keeps up to the allowed number going at once and turns the way
 * each one ends into a MatchOutcome. Spawn starts a game directly or through a launcher process,
 * where RunLauncher passes the game's id back over a pipe. Run then loops: it fills free slots,
 * polls for an ended child, kills games over the time limit and sorts each ending into a result or
 * a failure. The map from process id to Running ties an ended child to its seed and folder.
 */
#include "MatchRunner.h"

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Sim {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The launcher hands the game's process id back on this descriptor.
constexpr int LauncherReportFd = 3;

// The pointers go into the caller's strings, so `args` must stay alive and unchanged until
// posix_spawn has returned.
std::vector<char*> Argv(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    return argv;
}

void WaitFor(pid_t pid, int& status)
{
    // A signal can interrupt waitpid before the child ends, so EINTR waits again; any other
    // failure leaves `status` as the caller set it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Starts `argv` with stdout and stderr sent to the files named; -1 with `error` set (an errno
// value) when it cannot start. With a launcher the game is started through it (see the header)
// and the game's own id is returned once the launcher has ended.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& stdoutPath, const std::string& stderrPath,
            const std::string& launcher, int& error)
{
    std::vector<std::string> args = arguments;
    int report[2] = {-1, -1};
    if (!launcher.empty()) {
        // Both ends close on exec, so the launcher holds only the copy that the dup2 action below
        // puts on descriptor 3.
        if (::pipe2(report, O_CLOEXEC) != 0) {
            error = errno;
            return -1;
        }
        args.insert(args.begin(), {launcher, LauncherArgument});
    }
    std::vector<char*> argv = Argv(args);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (report[1] >= 0) {
        posix_spawn_file_actions_adddup2(&files, report[1], LauncherReportFd);
    }
    pid_t pid = -1;
    // posix_spawn returns the errno value instead of setting errno, and takes argv[0] as a path
    // without searching PATH.
    error = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (launcher.empty()) {
        return error == 0 ? pid : -1;
    }
    ::close(report[1]);
    std::string reply;
    char buffer[32];
    // The read returns 0 once no process holds the write end: ours is closed above, the launcher's
    // goes when it exits, and RunLauncher keeps the game from inheriting it. If the game kept it,
    // this would block for the whole match.
    while (error == 0) {
        const ssize_t n = ::read(report[0], buffer, sizeof buffer);
        if (n > 0) {
            reply.append(buffer, std::size_t(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(report[0]);
    if (error != 0) {
        return -1;   // the launcher itself could not start
    }
    int status = 0;
    WaitFor(pid, status);   // it ends as soon as it has reported; the game is ours from then on
    // A reply of "4711" is the game's id; "-2" becomes error 2, ENOENT; an empty reply, from a
    // launcher that ended without writing, becomes ECHILD.
    const long value = reply.empty() ? 0 : std::strtol(reply.c_str(), nullptr, 10);
    if (value > 0) {
        return pid_t(value);
    }
    error = value < 0 ? int(-value) : ECHILD;
    return -1;
}

std::string LastLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line, last;
    // Blank lines are passed over so that they cannot hide the last message; a missing file gives
    // an empty string, which Run leaves out of the reason.
    while (std::getline(in, line)) {
        if (!line.empty()) {
            last = line;
        }
    }
    return last;
}

// What Run remembers of a live process. `timedOut` is set when the process is killed for its time,
// so that it is killed once and later reported as a timeout rather than a crash.
struct Running {
    std::uint64_t seed = 0;
    fs::path dir;
    Clock::time_point started;
    bool timedOut = false;
};

} // namespace

MatchRunner::MatchRunner(RunnerOptions options) : m_options(std::move(options))
{
    // With 0 jobs Run would start nothing and return at once, and a negative number would turn
    // into a huge limit when cast to size_t.
    if (m_options.jobs < 1) {
        m_options.jobs = 1;
    }
}

void MatchRunner::Run(const std::vector<std::uint64_t>& seeds, const std::function<void(const MatchOutcome&)>& onDone,
                      const std::function<bool()>& stopRequested)
{
    std::map<pid_t, Running> running;
    std::size_t next = 0;
    bool stopping = false;
    const auto limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_options.timeoutSeconds));
    // The games a launcher leaves behind are adopted by this process, to be waited for here.
    const bool adopts = !m_options.launcher.empty() && ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    // If this process cannot become a subreaper, an orphaned game could not be waited for here, so
    // the games are started directly instead.
    const std::string launcher = adopts ? m_options.launcher : std::string();

    while (true) {
        // Once true this stays true, and the callback is not asked again.
        stopping = stopping || (stopRequested && stopRequested());
        while (!stopping && next < seeds.size() && running.size() < std::size_t(m_options.jobs)) {
            const std::uint64_t seed = seeds[next++];
            const fs::path dir = fs::path(m_options.workDir) / std::to_string(seed);
            std::error_code ec;
            // Emptying the folder keeps a result.json of an earlier run from being taken for this
            // one's. Errors are not checked here: without the folder the output files cannot be
            // opened, and the start fails below.
            fs::remove_all(dir, ec);
            fs::create_directories(dir / "data", ec);
            std::vector<std::string> args{m_options.game, "-batchmode", "-nographics", "--seed", std::to_string(seed),
                                          "--matches", "1", "--result", (dir / "result.json").string(),
                                          "--data-dir", (dir / "data").string()};
            args.insert(args.end(), m_options.gameOptions.begin(), m_options.gameOptions.end());
            int error = 0;
            const pid_t pid = Spawn(args, (dir / "stdout.txt").string(), (dir / "stderr.txt").string(), launcher, error);
            if (pid < 0) {
                MatchOutcome outcome;
                outcome.seed = seed;
                outcome.failure = {seed, "spawn", error, "the game could not be started: " + std::string(std::strerror(error))};
                onDone(outcome);
                continue;
            }
            running[pid] = {seed, dir, Clock::now(), false};
        }
        // After the filling loop this means that every seed has been started or that the run is
        // stopping, as there is always at least one slot.
        if (running.empty()) {
            break;
        }
        int status = 0;
        rusage usage{};
        // This reaps any child of the process, so nothing else may wait for children of its own
        // while Run is active. The usage belongs to the child that ended.
        const pid_t pid = wait4(-1, &status, WNOHANG, &usage);
        // Nothing has ended, so this is the moment to check the time limits. A killed game stays
        // in the map until a later pass reaps it and reports it.
        if (pid == 0 || (pid < 0 && errno == EINTR)) {
            const auto now = Clock::now();
            for (auto& [child, r] : running) {
                if (!r.timedOut && now - r.started > limit) {
                    r.timedOut = true;
                    ::kill(child, SIGKILL);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (pid < 0) {
            break;   // no children left to wait for: nothing more will end
        }
        const auto it = running.find(pid);
        // As a subreaper this process also inherits whatever a game leaves behind; those are
        // reaped and ignored.
        if (it == running.end()) {
            continue;
        }
        // Copied because erasing ends the entry's life, and erased now because the system may give
        // the same id to a later game.
        const Running r = it->second;
        running.erase(it);

        MatchOutcome outcome;
        outcome.seed = r.seed;
        outcome.peakMemoryKb = static_cast<std::uint64_t>(usage.ru_maxrss);   // KiB on Linux
        outcome.logPath = (r.dir / "stderr.txt").string();
        const std::string lastLine = LastLine(r.dir / "stderr.txt");
        // A status above 128 is the usual way to report a signal, 128 plus its number: 130 after
        // SIGINT is dropped while stopping, but 0 or 1 is still reported.
        const bool stoppedByUs = stopping && ((WIFEXITED(status) && WEXITSTATUS(status) > 128) || WIFSIGNALED(status));
        if (stoppedByUs && !r.timedOut) {
            continue;   // ended by the same interruption as the simulator: not a result either way
        }
        // Tested first, because a game killed for its time would also pass as a crash by SIGKILL.
        if (r.timedOut) {
            outcome.failure = {r.seed, "timeout", SIGKILL,
                               "no result after " + std::to_string(int(m_options.timeoutSeconds)) + " s: killed"};
        } else if (WIFSIGNALED(status)) {
            // sigabbrev_np gives "SEGV" for signal 11, hence the added "SIG", and null for a
            // number it does not know.
            const int signal = WTERMSIG(status);
            const char* name = sigabbrev_np(signal);
            outcome.failure = {r.seed, "crash", signal,
                               "killed by " + (name ? "SIG" + std::string(name) : "signal " + std::to_string(signal)) +
                                   (lastLine.empty() ? "" : "; last line: " + lastLine)};
        } else if (WEXITSTATUS(status) != 0) {
            outcome.failure = {r.seed, "exit", WEXITSTATUS(status),
                               "exit status " + std::to_string(WEXITSTATUS(status)) + (lastLine.empty() ? "" : ": " + lastLine)};
        } else {
            std::ifstream in(r.dir / "result.json");
            // Parsing without exceptions gives a discarded value for broken JSON, which is not an
            // object and so fails the test below.
            const nlohmann::json result = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
            if (result.is_object() && result.contains("matches") && result["matches"].is_array() && !result["matches"].empty() &&
                result["matches"][0].is_object()) {
                outcome.ok = true;
                outcome.match = result["matches"][0];
            } else {
                outcome.failure = {r.seed, "result", 0,
                                   !in ? "the game wrote no result file" : "the result file holds no match"};
            }
        }
        // Removed before the callback runs, so `onDone` finds the files of a good match only with
        // keepWork; a failed one keeps them for its log.
        if (outcome.ok && !m_options.keepWork) {
            std::error_code ec;
            fs::remove_all(r.dir, ec);
        }
        onDone(outcome);
    }
}

std::string GameHelpText(const std::string& game, const std::string& workDir)
{
    const fs::path out = fs::path(workDir) / "game-help.txt";
    int error = 0;
    const pid_t pid = Spawn({game, "--help"}, out.string(), "/dev/null", "", error);
    if (pid < 0) {
        return "";
    }
    int status = 0;
    WaitFor(pid, status);
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    fs::remove(out, ec);
    // Output of a game that failed or was killed is not taken as help text.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "";
}

int RunLauncher(const std::vector<std::string>& arguments)
{
    if (arguments.empty()) {
        return 2;
    }
    ::fcntl(LauncherReportFd, F_SETFD, FD_CLOEXEC);   // the game does not keep it
    std::vector<std::string> args = arguments;
    std::vector<char*> argv = Argv(args);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    // The sign tells Spawn which of the two it got: an id is positive, an error is sent negated.
    const std::string reply = std::to_string(error == 0 ? long(pid) : -long(error));
    return ::write(LauncherReportFd, reply.data(), reply.size()) == ssize_t(reply.size()) && error == 0 ? 0 : 1;
}

} // namespace Sim
