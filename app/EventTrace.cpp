#include "EventTrace.h"

#include "engine/core/World.h"
#include "engine/platform/Log.h"

#include <fmt/format.h>

namespace App {

EventTrace::~EventTrace() { Close(); }

bool EventTrace::Open(const std::string& path)
{
    Close();
    m_file = std::fopen(path.c_str(), "w");
    if (!m_file) {
        Engine::Log::Error("Cannot write the trace file '{}'", path);
        return false;
    }
    m_path = path;
    Corekit::EventHandler::SetRaiseObserver(&EventTrace::Observe, this);
    return true;
}

bool EventTrace::Close()
{
    if (!m_file) {
        return true;
    }
    Corekit::EventHandler::SetRaiseObserver(nullptr, nullptr);
    const bool failed = std::ferror(m_file) != 0;
    const bool closeFailed = std::fclose(m_file) != 0;
    m_file = nullptr;
    if (failed || closeFailed) {
        Engine::Log::Error("The trace file '{}' is incomplete: a write failed", m_path);
        return false;
    }
    return true;
}

void EventTrace::Observe(const Corekit::RaiseRecord& raise, void* self) { static_cast<EventTrace*>(self)->Write(raise); }

void EventTrace::Write(const Corekit::RaiseRecord& raise)
{
    const Engine::World* world = Engine::World::TryCurrent();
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
    std::fwrite(m_line.data(), 1, m_line.size(), m_file);
}

} // namespace App
