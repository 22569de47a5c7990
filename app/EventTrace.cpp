/*
 * Writes events raised on the bus to a file, one JSON line each, for as long as that file is open.
 * Opening registers a static observer that carries this object as its context pointer; closing
 * removes the observer and commits the file.
 */
#include "EventTrace.h"

#include "engine/core/World.h"
#include "engine/platform/Log.h"

#include <fmt/format.h>

namespace App {

EventTrace::~EventTrace() { Close(); }

bool EventTrace::Open(const std::string& path)
{
    // Reopening finishes any earlier trace first, so one object never has two files open.
    Close();
    std::string error;
    if (!m_file.Open(path, error)) {
        Engine::Log::Error("Cannot write the trace file '{}': {}", path, error);
        return false;
    }
    Corekit::EventHandler::SetRaiseObserver(&EventTrace::Observe, this);
    return true;
}

bool EventTrace::Close()
{
    if (!m_file.IsOpen()) {
        return true;
    }
    // The observer goes before the commit, so no event can be written to a file that is being
    // finished, or reach this object after its destruction.
    Corekit::EventHandler::SetRaiseObserver(nullptr, nullptr);
    std::string error;
    if (!m_file.Commit(error)) {
        Engine::Log::Error("The trace file '{}' is incomplete: {}", m_file.Path(), error);
        return false;
    }
    return true;
}

void EventTrace::Observe(const Corekit::RaiseRecord& raise, void* self) { static_cast<EventTrace*>(self)->Write(raise); }

void EventTrace::Write(const Corekit::RaiseRecord& raise)
{
    const Engine::World* world = Engine::World::TryCurrent();
    // Clearing keeps the capacity, which is what lets later events reuse the buffer.
    m_line.clear();
    fmt::format_to(std::back_inserter(m_line), "{{\"frame\":{},\"time\":{:.4f},\"name\":",
                   world ? world->GetTime().frameCount : 0, world ? world->GetTime().time : 0.0);
    Corekit::AppendJsonString(raise.name, m_line);
    m_line += ",\"scope\":";
    if (raise.scope) {
        Corekit::AppendJsonString(raise.scope->GetName(), m_line);
    } else {
        m_line += "null";
    }
    m_line += ",\"args\":";
    Corekit::AppendJson(raise.args, m_line);
    m_line += "}\n";
    std::fwrite(m_line.data(), 1, m_line.size(), m_file.Handle());
}

} // namespace App
