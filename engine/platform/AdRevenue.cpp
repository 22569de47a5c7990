/*
 * Turns each tracked ad impression into one line of JSON and appends it to a file in the data
 * directory. Initialize has to succeed first, because Track drops records until then. Track builds
 * the path and the line in two reused member strings, and opens and closes the file within the
 * call, so no handle stays open between records.
 */
#include "engine/platform/AdRevenue.h"
#include "engine/platform/JsonText.h"

#include "engine/platform/DataDirectory.h"
#include "engine/platform/Log.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Engine::Ads {

namespace {

// Room for the file's path and one record's line, made when the SDK starts.
constexpr std::size_t PathRoom = 512;
constexpr std::size_t LineRoom = 1024;

void AppendField(std::string& out, const char* name, std::string_view value)
{
    // At size 1 `out` holds just the opening brace, so the first field gets no comma. This relies
    // on `out` being empty when AppendJsonLine starts.
    if (out.size() > 1) out += ',';
    AppendJsonString(name, out);
    out += ':';
    AppendJsonString(value, out);
}

} // namespace

void LocalAdRevenue::Initialize(const std::string& appId, const std::string& appKey)
{
    // Both values are needed; a later call with either one empty turns tracking off again.
    m_initialized = !appId.empty() && !appKey.empty();
    if (!m_initialized) {
        Log::Error("The ad revenue SDK was started without an application id or key");
        return;
    }
    m_path.reserve(PathRoom);
    m_line.reserve(LineRoom);
}

void LocalAdRevenue::AppendJsonLine(const RevenueRecord& record, std::string& out)
{
    const ImpressionInfo& i = record.impression;
    out += '{';
    AppendField(out, "platform", record.attributionPlatform);
    AppendField(out, "userId", record.attributionUserId);
    AppendField(out, "network", i.networkName);
    AppendField(out, "unit", i.adUnitId);
    AppendField(out, "format", i.adFormat);
    AppendField(out, "placement", i.placement);
    AppendField(out, "networkPlacement", i.networkPlacement);
    AppendField(out, "country", i.countryCode);
    // The number goes in unquoted, so it bypasses AppendField and brings its own comma. JSON has
    // no NaN or infinity, so those become 0.
    fmt::format_to(std::back_inserter(out), ",\"revenueUsd\":{}", std::isfinite(i.revenueUsd) ? i.revenueUsd : 0.0);
    AppendField(out, "precision", i.revenuePrecision);
    out += '}';
}

std::string LocalAdRevenue::ToJsonLine(const RevenueRecord& record)
{
    std::string out;
    AppendJsonLine(record, out);
    return out;
}

void LocalAdRevenue::Track(const RevenueRecord& record)
{
    if (!m_initialized) {
        Log::Warning("Ad revenue was tracked before the revenue SDK started; the record is dropped");
        return;
    }
    // This overwrites the previous record's full path with the bare folder, so the appends below
    // start clean.
    DataDirectory::Path(m_path);
    if (m_path.empty()) {
        return;   // DataDirectory said why
    }
    m_path.append("/").append(FileName);
    m_line.clear();
    AppendJsonLine(record, m_line);
    m_line += '\n';
    std::FILE* file = std::fopen(m_path.c_str(), "ab");
    if (!file) {
        Log::Warning("Cannot append to {}: {}", m_path, std::strerror(errno));
        return;
    }
    // Buffered bytes may reach the disk only in fclose, so both results count. fclose stands first
    // in the condition below so that the file is closed after a short write too.
    const bool written = std::fwrite(m_line.data(), 1, m_line.size(), file) == m_line.size();
    if (std::fclose(file) != 0 || !written) {
        Log::Warning("Cannot append to {}: {}", m_path, std::strerror(errno));
    }
}

} // namespace Engine::Ads
