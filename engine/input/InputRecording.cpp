/*
 * Writes the named axes and buttons of two input frames to a text file, one line per frame, and
 * reads such a file back into flat arrays indexed by frame. The recorder starts with a header of
 * names, then appends lines until it is closed. The replay parses the whole file in Load, after
 * which LayOut must name the frames before Read copies values into them by position. The header
 * groups names by source, but a frame line puts the axes of both sources before the buttons, so
 * Write, Load and Read have to agree on that order.
 */
#include "engine/input/InputRecording.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <istream>
#include <iterator>
#include <string_view>

namespace Engine {

namespace {

// Compared with the whole first line, so a file with a different number here is refused at once.
constexpr std::string_view Magic = "fivefold-input 1";
// Open, Load and m_names share this order: indices 0 and 2 are axes, 1 and 3 are buttons.
constexpr const char* SectionNames[4] = {"platform-axes", "platform-buttons", "touch-axes", "touch-buttons"};
constexpr std::size_t MaxNames = 4096;   // a sane bound before allocating for a count read from the file

void WriteNames(std::string& out, const char* section, const InputFrame& frame, bool axes)
{
    const std::size_t count = axes ? frame.AxisCount() : frame.ButtonCount();
    out += fmt::format("{} {}\n", section, count);
    for (std::size_t i = 0; i < count; ++i) {
        out += axes ? frame.AxisName(i) : frame.ButtonName(i);
        out += '\n';
    }
}

// Reads a file line by line (without '\r'), never holding more than one bounded line.
class Lines {
public:
    // Reads from the stream's buffer directly, so the stream must outlive this object.
    explicit Lines(std::istream& in) : m_in(*in.rdbuf()) {}
    // False at the end of the file and for a line longer than MaxLineBytes (TooLong() then).
    // Either way Number() is the line that was asked for.
    bool Next(std::string_view& line)
    {
        ++m_number;
        // The buffer is reused: a view handed out by an earlier call is invalid from here on.
        m_line.clear();
        // c stays an int so that a byte of value 255 is not mistaken for the end of the file.
        for (int c = m_in.sbumpc(); c != '\n'; c = m_in.sbumpc()) {
            if (c == std::char_traits<char>::eof()) {
                // A last line without a newline still counts; only an empty remainder is the end.
                if (m_line.empty()) return false;
                break;
            }
            // Tested before the append: a line of exactly MaxLineBytes passes if its newline
            // follows, and one more byte refuses it.
            if (m_line.size() == InputReplay::MaxLineBytes) {
                m_tooLong = true;
                return false;
            }
            m_line.push_back(static_cast<char>(c));
        }
        if (!m_line.empty() && m_line.back() == '\r') m_line.pop_back();
        line = m_line;
        return true;
    }
    std::size_t Number() const { return m_number; }
    bool TooLong() const { return m_tooLong; }

private:
    std::streambuf& m_in;
    std::string m_line;
    std::size_t m_number = 0;
    bool m_tooLong = false;
};

// Takes the next number off the front of rest. It must fill its token, so "3x" fails, and so does
// "0.25" for an integer T, where parsing stops at the point. Values out of T's range fail too.
template <typename T>
bool ParseToken(std::string_view& rest, T& out)
{
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.empty()) return false;
    const char* begin = rest.data();
    const char* end = begin + rest.size();
    const auto [next, ec] = std::from_chars(begin, end, out);
    if (ec != std::errc() || (next != end && *next != ' ' && *next != '\t')) return false;
    rest.remove_prefix(static_cast<std::size_t>(next - begin));
    return true;
}

bool OnlySpaces(std::string_view s)
{
    return s.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

bool InputRecorder::Open(const std::string& path, const InputFrame& platform, const InputFrame& touch,
                         std::string& error)
{
    // A recording that is still open is finished first and its error dropped; call Close
    // beforehand to see it.
    std::string ignored;
    Close(ignored);
    if (!m_file.Open(path, error)) {
        return false;
    }
    std::string header(Magic);
    header += '\n';
    WriteNames(header, SectionNames[0], platform, true);
    WriteNames(header, SectionNames[1], platform, false);
    WriteNames(header, SectionNames[2], touch, true);
    WriteNames(header, SectionNames[3], touch, false);
    header += "frames\n";
    std::fwrite(header.data(), 1, header.size(), m_file.Handle());
    m_frames = 0;
    return true;
}

void InputRecorder::Write(const InputFrame& platform, const InputFrame& touch)
{
    if (!m_file.IsOpen()) return;
    m_line.clear();
    auto out = std::back_inserter(m_line);
    // Empty only before the first value of the line, so the line neither starts nor ends with a
    // space.
    const char* separator = "";
    // With two platform axes, one touch axis and one button each, a line holds two platform axes,
    // the touch axis, the platform button, then the touch button.
    for (const InputFrame* frame : {&platform, &touch}) {
        for (std::size_t i = 0; i < frame->AxisCount(); ++i) {
            out = fmt::format_to(out, "{}{}", separator, frame->Axis(i));
            separator = " ";
        }
    }
    for (const InputFrame* frame : {&platform, &touch}) {
        for (std::size_t i = 0; i < frame->ButtonCount(); ++i) {
            out = fmt::format_to(out, "{}{}", separator, frame->Buttons(i));
            separator = " ";
        }
    }
    m_line.push_back('\n');
    std::fwrite(m_line.data(), 1, m_line.size(), m_file.Handle());
    ++m_frames;
}

// Commits a recording that is still open. The error is lost here, so a caller that needs the
// outcome calls Close itself.
InputRecorder::~InputRecorder()
{
    std::string ignored;
    Close(ignored);
}

// With no file open there is nothing to commit, and that counts as success.
bool InputRecorder::Close(std::string& error)
{
    return !m_file.IsOpen() || m_file.Commit(error);
}

bool InputReplay::Load(const std::string& path, std::string& error)
{
    *this = InputReplay();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    Lines lines(in);
    std::string_view line;
    // An overlong line overrides the problem passed in, because Next returns false for it just as
    // it does at the end of the file. The reset leaves no half-read names or frames behind.
    const auto fail = [&](std::string_view problem) {
        error = lines.TooLong() ? fmt::format("line {}: longer than {} bytes; not a recording of this game",
                                              lines.Number(), MaxLineBytes)
                                : fmt::format("line {}: {}", lines.Number(), problem);
        *this = InputReplay();
        return false;
    };

    if (!lines.Next(line) || line != Magic) return fail("not an input recording (expected \"fivefold-input 1\")");
    for (int section = 0; section < 4; ++section) {
        const std::string_view expected = SectionNames[section];
        if (!lines.Next(line)) return fail(fmt::format("missing \"{}\"", expected));
        if (line.substr(0, expected.size()) != expected) return fail(fmt::format("expected \"{} <count>\"", expected));
        std::string_view rest = line.substr(expected.size());
        std::size_t count = 0;
        // The limit applies to each section separately, before its names are read.
        if (!ParseToken(rest, count) || !OnlySpaces(rest) || count > MaxNames) {
            return fail(fmt::format("expected \"{} <count>\" with a count up to {}", expected, MaxNames));
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (!lines.Next(line)) return fail("the file ends inside a list of names");
            if (line.empty()) return fail("empty name");
            // Names must be unique within their section only: platform and touch may both list
            // "Jump".
            for (const std::string& earlier : m_names[section]) {
                if (earlier == line) return fail(fmt::format("\"{}\" is listed twice", line));
            }
            m_names[section].emplace_back(line);
        }
    }
    if (!lines.Next(line) || line != "frames") return fail("expected \"frames\"");

    const std::size_t axisCount = m_names[0].size() + m_names[2].size();
    const std::size_t buttonCount = m_names[1].size() + m_names[3].size();
    while (lines.Next(line)) {
        if (OnlySpaces(line)) continue;
        std::string_view rest = line;
        for (std::size_t i = 0; i < axisCount; ++i) {
            float v = 0.0f;
            // from_chars accepts "inf" and "nan" for a float, hence the separate test for finite
            // values.
            if (!ParseToken(rest, v) || !std::isfinite(v)) {
                return fail(fmt::format("expected {} axis values and {} button values", axisCount, buttonCount));
            }
            m_axes.push_back(v);
        }
        for (std::size_t i = 0; i < buttonCount; ++i) {
            unsigned bits = 0;
            if (!ParseToken(rest, bits) || bits > 7) {
                return fail(fmt::format("expected {} axis values and {} button values (0 to 7)", axisCount, buttonCount));
            }
            m_buttons.push_back(static_cast<std::uint8_t>(bits));
        }
        if (!OnlySpaces(rest)) return fail(fmt::format("more than {} values", axisCount + buttonCount));
        // Counted only once the line has proved complete, so an index below m_frameCount has a
        // full row in both arrays.
        ++m_frameCount;
    }
    // The loop ends alike at the end of the file and at an overlong line. fail words the latter
    // itself, so it needs no text.
    if (lines.TooLong()) return fail("");
    return true;
}

void InputReplay::LayOut(InputFrame& platform, InputFrame& touch) const
{
    platform.SetNames(m_names[0], m_names[1]);
    touch.SetNames(m_names[2], m_names[3]);
}

// An index past the last frame leaves both frames as they were.
void InputReplay::Read(std::size_t index, InputFrame& platform, InputFrame& touch) const
{
    if (index >= m_frameCount) return;
    const std::size_t axisCount = m_names[0].size() + m_names[2].size();
    const std::size_t buttonCount = m_names[1].size() + m_names[3].size();
    // Each array has its own stride: with 3 axes and 2 buttons per frame, frame 4 starts at
    // m_axes[12] and m_buttons[8].
    const float* axes = m_axes.data() + index * axisCount;
    const std::uint8_t* buttons = m_buttons.data() + index * buttonCount;
    // LayOut gave the frames exactly the recording's names, in its order.
    const std::size_t platformAxes = m_names[0].size(), platformButtons = m_names[1].size();
    for (std::size_t i = 0; i < platformAxes; ++i) platform.SetAxis(i, axes[i]);
    for (std::size_t i = 0; i < m_names[2].size(); ++i) touch.SetAxis(i, axes[platformAxes + i]);
    for (std::size_t i = 0; i < platformButtons; ++i) platform.SetButtons(i, buttons[i]);
    for (std::size_t i = 0; i < m_names[3].size(); ++i) touch.SetButtons(i, buttons[platformButtons + i]);
}

} // namespace Engine
