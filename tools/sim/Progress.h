#pragma once
// The progress line of a run on stderr: matches done of N, the rate and the time left.
//   fivefold-sim: 120/1000 matches, 9.6 matches/s, about 1 min 32 s left, 1 failed
// On a terminal the line is redrawn in place; otherwise (a CI log) a line is written at most
// every five seconds, and once at the end.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Sim {

class Progress {
public:
    Progress(std::size_t total, std::FILE* out, bool terminal);

    void Update(std::size_t done, bool failed);
    // Clears a redrawn line before another message is printed.
    void Interrupt();
    void Finish();

    // The line for `done` of `total` after `seconds`.
    static std::string Line(std::size_t done, std::size_t total, std::size_t failed, double seconds);

private:
    using Clock = std::chrono::steady_clock;
    void Print(bool force);

    std::size_t m_total;
    std::size_t m_done = 0;
    std::size_t m_failed = 0;
    std::FILE* m_out;
    bool m_terminal;
    bool m_lineOpen = false;
    Clock::time_point m_start = Clock::now();
    Clock::time_point m_lastPrint{};
};

} // namespace Sim
