#pragma once
// --trace FILE: one JSON line per event raised on the game's bus, global and scoped:
//   {"frame": 12, "time": 0.2, "name": "OnRoundStarted", "scope": null, "args": [{"type": "Round", ...}]}
#include "engine/platform/OutputFile.h"
#include "src/core/EventHandler.h"

#include <string>

namespace App {

class EventTrace {
public:
    EventTrace() = default;
    ~EventTrace();
    EventTrace(const EventTrace&) = delete;
    EventTrace& operator=(const EventTrace&) = delete;

    // Starts the file and observing the bus. False with one log line on failure.
    bool Open(const std::string& path);
    // Stops observing and puts the file in place. False with one log line when any write failed
    // (an earlier file of that name is then left as it was).
    bool Close();

private:
    static void Observe(const Corekit::RaiseRecord& raise, void* self);
    void Write(const Corekit::RaiseRecord& raise);

    Engine::OutputFile m_file;
    std::string m_line;   // reused: no allocation per event once grown
};

} // namespace App
