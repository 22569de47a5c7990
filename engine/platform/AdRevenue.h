#pragma once
// Ad revenue reporting: the interface to the phone's ad-revenue SDK and its local stand-in,
// which appends every tracked record as one JSON line to "ad-revenue.jsonl" in the data
// directory (none when there is no data directory):
//
//   {"platform":"Attribution","userId":"user_id","network":"Fivefold House Ads","unit":"...",
//    "format":"INTER","placement":"version 1.0.0","networkPlacement":"house_INTER",
//    "country":"US","revenueUsd":0.0123,"precision":"estimated"}
//
// The application id and key are handed to Initialize and kept nowhere else.
#include "engine/platform/AdMediation.h"
#include "engine/platform/AdServiceSlot.h"

#include <string>
#include <string_view>

namespace Engine::Ads {

// What one Track call reports; it refers to the caller's strings and impression, which Track
// reads and does not keep.
struct RevenueRecord {
    std::string_view attributionPlatform;   // the name the revenue SDK knows the attribution SDK by
    std::string_view attributionUserId;
    const ImpressionInfo& impression;
};

class IAdRevenue {
public:
    virtual ~IAdRevenue() = default;
    virtual void Initialize(const std::string& appId, const std::string& appKey) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void Track(const RevenueRecord& record) = 0;
};

class LocalAdRevenue final : public IAdRevenue {
public:
    static constexpr const char* FileName = "ad-revenue.jsonl";

    void Initialize(const std::string& appId, const std::string& appKey) override;
    bool IsInitialized() const override { return m_initialized; }
    // Appends the record; a record before Initialize is refused with one log line. Allocates
    // nothing once initialised (its path and line are built in room made then), unless a
    // record is longer than that room.
    void Track(const RevenueRecord& record) override;

    // The JSON line Track writes, without its newline.
    static std::string ToJsonLine(const RevenueRecord& record);

private:
    static void AppendJsonLine(const RevenueRecord& record, std::string& out);

    bool m_initialized = false;
    std::string m_path;   // the file's, built again for every record (the data folder may change)
    std::string m_line;
};

using AdRevenue = AdServiceSlot<IAdRevenue, LocalAdRevenue>;

} // namespace Engine::Ads
