#pragma once
// Input recordings: the named axes and buttons of every frame (platform and touch), written as
// text so that a run can be played back exactly.
//
//   fivefold-input 1
//   platform-axes 2        then one name per line
//   platform-buttons 1     ...
//   touch-axes 0
//   touch-buttons 0
//   frames
//   0 0.25 3               one line per frame: every axis value, then every button's bits
//
// Button bits: 1 held, 2 pressed this frame, 4 released this frame. Values are written in their
// shortest exact form, so a replay reads back the very floats that were recorded.
//
// A recording appears whole when it is closed (see OutputFile). A replay is read line by line,
// the header first; a line longer than MaxLineBytes refuses the file, so a file that is not a
// recording costs at most that much memory to be refused.
#include "engine/input/InputFrame.h"
#include "engine/platform/OutputFile.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace Engine {

class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Writes the header for the frames' current names. False (and `error` set) when the file
    // cannot be created.
    bool Open(const std::string& path, const InputFrame& platform, const InputFrame& touch, std::string& error);
    // Appends one frame; the frames must keep the names they had at Open.
    void Write(const InputFrame& platform, const InputFrame& touch);
    // Puts the recording in place. False (and `error` set) when any write failed.
    bool Close(std::string& error);
    bool IsOpen() const { return m_file.IsOpen(); }
    std::size_t FramesWritten() const { return m_frames; }

private:
    OutputFile m_file;
    fmt::memory_buffer m_line;   // reused: no allocation per frame once it has grown
    std::size_t m_frames = 0;
};

class InputReplay {
public:
    static constexpr std::size_t MaxLineBytes = 1 << 20;   // far beyond 4 x 4096 values


    // Reads a whole recording. False with `error` ("line N: ...") for anything malformed; the
    // replay is then empty.
    bool Load(const std::string& path, std::string& error);
    // Lays the frames out with the recording's names.
    void LayOut(InputFrame& platform, InputFrame& touch) const;
    // Copies frame `index` into frames laid out by LayOut.
    void Read(std::size_t index, InputFrame& platform, InputFrame& touch) const;
    std::size_t FrameCount() const { return m_frameCount; }

private:
    std::vector<std::string> m_names[4];   // platform axes, platform buttons, touch axes, touch buttons
    std::vector<float> m_axes;             // frame-major
    std::vector<std::uint8_t> m_buttons;   // frame-major
    std::size_t m_frameCount = 0;
};

} // namespace Engine
