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

void AppendField(std::string& out, const char* name, const std::string& value)
{
    if (out.size() > 1) out += ',';
    AppendJsonString(name, out);
    out += ':';
    AppendJsonString(value, out);
}

} // namespace

void LocalAdRevenue::Initialize(const std::string& appId, const std::string& appKey)
{
    m_initialized = !appId.empty() && !appKey.empty();
    if (!m_initialized) {
        Log::Error("The ad revenue SDK was started without an application id or key");
    }
}

std::string LocalAdRevenue::ToJsonLine(const RevenueRecord& record)
{
    const ImpressionInfo& i = record.impression;
    std::string out = "{";
    AppendField(out, "platform", record.attributionPlatform);
    AppendField(out, "userId", record.attributionUserId);
    AppendField(out, "network", i.networkName);
    AppendField(out, "unit", i.adUnitId);
    AppendField(out, "format", i.adFormat);
    AppendField(out, "placement", i.placement);
    AppendField(out, "networkPlacement", i.networkPlacement);
    AppendField(out, "country", i.countryCode);
    out += fmt::format(",\"revenueUsd\":{}", std::isfinite(i.revenueUsd) ? i.revenueUsd : 0.0);
    AppendField(out, "precision", i.revenuePrecision);
    out += '}';
    return out;
}

void LocalAdRevenue::Track(const RevenueRecord& record)
{
    if (!m_initialized) {
        Log::Warning("Ad revenue was tracked before the revenue SDK started; the record is dropped");
        return;
    }
    const std::string dir = DataDirectory::Path();
    if (dir.empty()) {
        return;   // DataDirectory said why
    }
    const std::string path = dir + "/" + FileName;
    const std::string line = ToJsonLine(record) + "\n";
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        Log::Warning("Cannot append to {}: {}", path, std::strerror(errno));
        return;
    }
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    if (std::fclose(file) != 0 || !written) {
        Log::Warning("Cannot append to {}: {}", path, std::strerror(errno));
    }
}

} // namespace Engine::Ads
