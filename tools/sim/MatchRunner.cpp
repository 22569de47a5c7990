#include "MatchRunner.h"

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Sim {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Starts `argv` with stdout and stderr sent to the files named; -1 with `error` set (an errno
// value) when it cannot start.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& stdoutPath, const std::string& stderrPath,
            int& error)
{
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    error = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return error == 0 ? pid : -1;
}

std::string LastLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            last = line;
        }
    }
    return last;
}

struct Running {
    std::uint64_t seed = 0;
    fs::path dir;
    Clock::time_point started;
    bool timedOut = false;
};

} // namespace

MatchRunner::MatchRunner(RunnerOptions options) : m_options(std::move(options))
{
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

    while (true) {
        stopping = stopping || (stopRequested && stopRequested());
        while (!stopping && next < seeds.size() && running.size() < std::size_t(m_options.jobs)) {
            const std::uint64_t seed = seeds[next++];
            const fs::path dir = fs::path(m_options.workDir) / std::to_string(seed);
            std::error_code ec;
            fs::remove_all(dir, ec);
            fs::create_directories(dir / "data", ec);
            std::vector<std::string> args{m_options.game, "-batchmode", "-nographics", "--seed", std::to_string(seed),
                                          "--matches", "1", "--result", (dir / "result.json").string(),
                                          "--data-dir", (dir / "data").string()};
            args.insert(args.end(), m_options.gameOptions.begin(), m_options.gameOptions.end());
            int error = 0;
            const pid_t pid = Spawn(args, (dir / "stdout.txt").string(), (dir / "stderr.txt").string(), error);
            if (pid < 0) {
                MatchOutcome outcome;
                outcome.seed = seed;
                outcome.failure = {seed, "spawn", error, "the game could not be started: " + std::string(std::strerror(error))};
                onDone(outcome);
                continue;
            }
            running[pid] = {seed, dir, Clock::now(), false};
        }
        if (running.empty()) {
            break;
        }
        int status = 0;
        rusage usage{};
        const pid_t pid = wait4(-1, &status, WNOHANG, &usage);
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
        if (it == running.end()) {
            continue;
        }
        const Running r = it->second;
        running.erase(it);

        MatchOutcome outcome;
        outcome.seed = r.seed;
        outcome.peakMemoryKb = static_cast<std::uint64_t>(usage.ru_maxrss);   // KiB on Linux
        outcome.logPath = (r.dir / "stderr.txt").string();
        const std::string lastLine = LastLine(r.dir / "stderr.txt");
        const bool stoppedByUs = stopping && ((WIFEXITED(status) && WEXITSTATUS(status) > 128) || WIFSIGNALED(status));
        if (stoppedByUs && !r.timedOut) {
            continue;   // ended by the same interruption as the simulator: not a result either way
        }
        if (r.timedOut) {
            outcome.failure = {r.seed, "timeout", SIGKILL,
                               "no result after " + std::to_string(int(m_options.timeoutSeconds)) + " s: killed"};
        } else if (WIFSIGNALED(status)) {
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
    const pid_t pid = Spawn({game, "--help"}, out.string(), "/dev/null", error);
    if (pid < 0) {
        return "";
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    fs::remove(out, ec);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "";
}

} // namespace Sim
