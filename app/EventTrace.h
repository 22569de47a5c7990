#pragma once
// --trace FILE: one JSON line per event raised on the game's bus, global and scoped:
//   {"frame": 12, "time": 0.2, "name": "OnRoundStarted", "scope": null, "args": [{"type": "Round", ...}]}
#include "src/core/EventHandler.h"

#include <cstdio>
#include <string>

namespace App {

class EventTrace {
public:
    EventTrace() = default;
    ~EventTrace();
    EventTrace(const EventTrace&) = delete;
    EventTrace& operator=(const EventTrace&) = delete;

    // Opens (truncates) the file and starts observing the bus. False with one log line on failure.
    bool Open(const std::string& path);
    // Stops observing and closes the file. False with one log line when any write failed.
    bool Close();

private:
    static void Observe(const Corekit::RaiseRecord& raise, void* self);
    void Write(const Corekit::RaiseRecord& raise);

    std::FILE* m_file = nullptr;
    std::string m_path;
    std::string m_line;   // reused: no allocation per event once grown
};

} // namespace App
