/*
 * Keeps the counts of a run and prints them as one status line. Update and Finish both go through
 * Print, which builds the text with Line and either redraws it in place or, off a terminal, limits
 * how often it is written. m_lineOpen records that a redrawn line still stands without a newline.
 */
#include "Progress.h"

#include <fmt/format.h>

#include <cmath>

namespace Sim {

namespace {

std::string Duration(double seconds)
{
    // Rounded before the unit is chosen, so 59.6 gives "1 min 0 s" and not "60 s".
    const long s = std::lround(seconds);
    if (s < 60) return fmt::format("{} s", s);
    if (s < 3600) return fmt::format("{} min {} s", s / 60, s % 60);
    return fmt::format("{} h {} min", s / 3600, (s % 3600) / 60);
}

} // namespace

Progress::Progress(std::size_t total, std::FILE* out, bool terminal) : m_total(total), m_out(out), m_terminal(terminal) {}

std::string Progress::Line(std::size_t done, std::size_t total, std::size_t failed, double seconds)
{
    std::string line = fmt::format("fivefold-sim: {}/{} matches", done, total);
    if (done > 0 && seconds > 0.0) {
        // 120 of 1000 in 12.5 s is 9.6 a second, and the 880 left take about 92 s.
        const double rate = double(done) / seconds;
        line += fmt::format(", {:.1f} matches/s", rate);
        line += done < total ? ", about " + Duration(double(total - done) / rate) + " left" : ", done in " + Duration(seconds);
    }
    if (failed > 0) {
        line += fmt::format(", {} failed", failed);
    }
    return line;
}

void Progress::Update(std::size_t done, bool failed)
{
    // `done` is the new total, while `failed` adds one at most.
    m_done = done;
    m_failed += failed;
    Print(false);
}

void Progress::Interrupt()
{
    if (m_terminal && m_lineOpen) {
        std::fputs("\r\033[K", m_out);
        m_lineOpen = false;
    }
}

void Progress::Finish()
{
    Print(true);
    if (m_terminal && m_lineOpen) {
        std::fputc('\n', m_out);
        m_lineOpen = false;
    }
    std::fflush(m_out);
}

void Progress::Print(bool force)
{
    const auto now = Clock::now();
    if (!m_terminal && !force && now - m_lastPrint < std::chrono::seconds(5)) {
        return;
    }
    m_lastPrint = now;
    const std::string line = Line(m_done, m_total, m_failed, std::chrono::duration<double>(now - m_start).count());
    if (m_terminal) {
        // The erase code after the text removes the tail of a longer earlier line.
        std::fprintf(m_out, "\r%s\033[K", line.c_str());
        m_lineOpen = true;
    } else {
        std::fprintf(m_out, "%s\n", line.c_str());
    }
    std::fflush(m_out);
}

} // namespace Sim
