// The local stand-ins of the ad SDKs: callbacks only from the dispatch, loads that take their
// time and fail at their rate, a show on the game's surface, and the revenue file.
#include "engine/platform/AdMediation.h"
#include "engine/platform/AdRevenue.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Device.h"
#include "engine/diagnostics/AllocCounter.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Engine::Ads;

// A surface that draws nothing. It keeps the impression and the close callback, so a test decides
// when the ad closes by calling closed() itself.
class RecordingSurface final : public IAdSurface {
public:
    void Present(const ImpressionInfo& ad, std::function<void()> onClosed) override
    {
        shown = ad;
        closed = std::move(onClosed);
    }
    // Presenting lasts as long as a callback is held. Calling closed() does not clear it, so a
    // test that shows again on the same surface has to reset it to null.
    bool IsPresenting() const override { return static_cast<bool>(closed); }
    ImpressionInfo shown;
    std::function<void()> closed;
};

// A mediation taken through initialization, with every handler writing a line to log. The handlers
// capture this, so the object must stay where it was built.
struct Started {
    LocalAdMediation ads;
    std::vector<std::string> log;

    explicit Started(double failRate)
        : ads({.initializeSeconds = 0.5, .loadSeconds = 1.0, .failRate = failRate, .seed = 3})
    {
        // Loads need a connection: the test must not depend on the machine's.
        Engine::Device::SetReachabilityOverride(Engine::Device::ReachabilityOverride::Online);
        AdHandlers h;
        h.loaded = [this](const std::string& u) { log.push_back("loaded " + u); };
        h.loadFailed = [this](const std::string& u, const AdError&) { log.push_back("failed " + u); };
        h.displayed = [this](const std::string&) { log.push_back("displayed"); };
        h.displayFailed = [this](const std::string&, const AdError&) { log.push_back("display failed"); };
        h.hidden = [this](const std::string&) { log.push_back("hidden"); };
        h.revenuePaid = [this](const std::string&, const ImpressionInfo& i) { log.push_back("paid " + i.placement); };
        ads.SetInterstitialHandlers(std::move(h));
        ads.SetSdkInitializedHandler([this] { log.push_back("ready"); });
        ads.SetSdkKey("key");
        ads.InitializeSdk();
        // Dispatch takes a point in time, not a step. Initialization needs 0.5 seconds, so nothing
        // may arrive at 0.4 and the SDK is ready at 0.5. A load requested straight after
        // construction therefore counts from 0.5.
        ads.DispatchCallbacks(0.4);
        EXPECT_TRUE(log.empty());
        ads.DispatchCallbacks(0.5);
        // Drops the "ready" line, so each test starts with an empty log.
        log.clear();
        EXPECT_TRUE(ads.IsInitialized());
    }
    ~Started() { Engine::Device::SetReachabilityOverride(Engine::Device::ReachabilityOverride::None); }
};

TEST(LocalAdMediation, LoadsTakeTheirTimeAndFailAtTheirRate)
{
    for (const double rate : {0.0, 1.0}) {
        Started s(rate);
        s.ads.LoadInterstitial("unit");
        s.ads.LoadInterstitial("unit");   // one load at a time
        // The load began at 0.5 and takes 1.0 second, so it is still running at 1.4 and due at
        // 1.5. The single log entry then shows that the second request added no load of its own.
        s.ads.DispatchCallbacks(1.4);
        EXPECT_TRUE(s.log.empty());
        s.ads.DispatchCallbacks(1.5);
        EXPECT_EQ(s.log, (std::vector<std::string>{rate == 0.0 ? "loaded unit" : "failed unit"}));
        EXPECT_EQ(s.ads.IsInterstitialReady("unit"), rate == 0.0);
        EXPECT_FALSE(s.ads.IsInterstitialReady("other unit"));
    }
    Started offline(0.0);
    // The connection counts when the load is requested, not when it finishes: the device is online
    // again before the dispatch, yet the load fails. With a fail rate of 0.0 the connection is the
    // only cause left.
    Engine::Device::SetReachabilityOverride(Engine::Device::ReachabilityOverride::Offline);
    offline.ads.LoadInterstitial("unit");
    Engine::Device::SetReachabilityOverride(Engine::Device::ReachabilityOverride::Online);
    offline.ads.DispatchCallbacks(2.0);
    EXPECT_EQ(offline.log, (std::vector<std::string>{"failed unit"}));

    Started half(0.5);
    int failed = 0;
    for (int i = 0; i < 200; ++i) {
        half.ads.LoadInterstitial("unit");
        // Each turn moves the clock by one second, exactly the load time. The load requested at
        // 2.0, for example, is due at the next dispatch, 3.0.
        half.ads.DispatchCallbacks(2.0 + i);
        // Every load ends in one entry, so the last log line is this turn's result; a true
        // comparison adds 1.
        failed += half.log.back() == "failed unit";
        if (half.ads.IsInterstitialReady("unit")) {
            RecordingSurface surface;   // use the loaded ad up so the next load runs
            half.ads.SetSurface(&surface);
            half.ads.ShowInterstitial("unit", "p");
            // Closing before the dispatch queues everything, so one dispatch delivers the display,
            // the payment and the close.
            surface.closed();
            half.ads.DispatchCallbacks(2.0 + i);
            // The surface lives for this block only, so it is detached before it is destroyed.
            half.ads.SetSurface(nullptr);
        }
    }
    // Of 200 loads about 100 should fail, with a standard deviation near 7, so the limits of 60
    // and 140 are wide. The fixed seed is meant to keep the sequence the same on each run.
    EXPECT_GT(failed, 60);
    EXPECT_LT(failed, 140);
}

TEST(LocalAdMediation, AShowGoesToTheSurfacePaysAndReportsHiddenWhenClosed)
{
    Started s(0.0);
    s.ads.ShowInterstitial("unit", "version 1");   // nothing loaded
    s.ads.DispatchCallbacks(1.0);
    EXPECT_EQ(s.log, (std::vector<std::string>{"display failed"}));

    RecordingSurface surface;
    s.ads.SetSurface(&surface);
    s.log.clear();
    s.ads.LoadInterstitial("unit");
    s.ads.DispatchCallbacks(2.0);
    s.ads.ShowInterstitial("unit", "version 1");
    EXPECT_EQ(s.log, (std::vector<std::string>{"loaded unit"}));   // callbacks wait for the dispatch
    s.ads.DispatchCallbacks(2.0);
    EXPECT_EQ(s.log, (std::vector<std::string>{"loaded unit", "displayed", "paid version 1"}));
    EXPECT_EQ(surface.shown.adUnitId, "unit");
    EXPECT_GE(surface.shown.revenueUsd, 0.002);
    EXPECT_LE(surface.shown.revenueUsd, 0.02);
    // The show used the ad up, so another load is needed before the next show.
    EXPECT_FALSE(s.ads.IsInterstitialReady("unit"));

    surface.closed();
    s.ads.DispatchCallbacks(2.0);
    EXPECT_EQ(s.log.back(), "hidden");
}

// Interstitials between rounds: after the first, a load, show, payment and close allocate
// nothing, in the mediation or in the revenue log, and the handlers see the shown ad's unit.
TEST(LocalAdMediation, AdsAfterTheFirstAllocateNothing)
{
    Engine::Testing::TempDir dir;
    // Set before the revenue log is initialized and used, so that its file lands in the temporary
    // folder.
    Engine::DataDirectory::SetOverride(dir.Path());
    Engine::Device::SetReachabilityOverride(Engine::Device::ReachabilityOverride::Online);
    // With an initialization time of zero, the single dispatch at 0.0 below completes it.
    LocalAdMediation ads({.initializeSeconds = 0.0, .loadSeconds = 1.0, .failRate = 0.0, .seed = 3});
    LocalAdRevenue revenue;
    revenue.Initialize("123456", "key");
    RecordingSurface surface;
    ads.SetSurface(&surface);
    // This name and the placement below are longer than the in-place buffer of common std::string
    // implementations, so a fresh copy made along the way would allocate and be counted.
    const std::string unit = "interstitial-unit-of-the-build";
    int loaded = 0, hidden = 0, paid = 0;
    AdHandlers h;
    // These handlers only add to counters. Recording lines in a vector, as Started does, would
    // itself allocate and spoil the measurement.
    h.loaded = [&](const std::string& u) { loaded += u == unit; };
    h.hidden = [&](const std::string& u) { hidden += u == unit; };
    h.revenuePaid = [&](const std::string& u, const ImpressionInfo& i) {
        // A payment counts only if the handler's unit argument and the impression agree on the
        // unit.
        paid += u == unit && i.adUnitId == unit;
        revenue.Track({"Attribution", "user_id", i});
    };
    ads.SetInterstitialHandlers(std::move(h));
    ads.SetSdkKey("key");
    ads.InitializeSdk();
    ads.DispatchCallbacks(0.0);

    const std::string placement = "version 1.0.0 of the build";
    double now = 0.0;
    // One full ad: the clock moves by the load time, so the load is due at the first dispatch; the
    // second delivers the display and payment, the third the close. Resetting closed makes the
    // surface free again.
    auto cycle = [&] {
        ads.LoadInterstitial(unit);
        ads.DispatchCallbacks(now += 1.0);
        ads.ShowInterstitial(unit, placement);
        ads.DispatchCallbacks(now);
        surface.closed();
        surface.closed = nullptr;
        ads.DispatchCallbacks(now);
    };
    // The first cycle runs before the count is taken, since first-time allocations are allowed.
    // The two cycles after it must add none, and together they give the totals of 3 below.
    cycle();
    const std::uint64_t before = AllocCounter::Count();
    cycle();
    cycle();
    EXPECT_EQ(AllocCounter::Count() - before, 0u);
    EXPECT_EQ(loaded, 3);
    EXPECT_EQ(paid, 3);
    EXPECT_EQ(hidden, 3);
    EXPECT_EQ(surface.shown.placement, placement);

    Engine::Device::SetReachabilityOverride(Engine::Device::ReachabilityOverride::None);
    Engine::DataDirectory::SetOverride("");
    // The revenue object is still alive here, so its records must reach the file without waiting
    // for its destruction.
    std::ifstream in(dir.Path() + "/" + LocalAdRevenue::FileName);
    int lines = 0;
    for (std::string line; std::getline(in, line);) lines += nlohmann::json::parse(line)["unit"] == unit;
    EXPECT_EQ(lines, 3);
}

TEST(LocalAdRevenue, AppendsOneJsonLinePerRecordToTheDataDirectory)
{
    Engine::Testing::TempDir dir;
    Engine::DataDirectory::SetOverride(dir.Path());
    LocalAdRevenue revenue;
    ImpressionInfo impression;
    // The quotes and the newline need escaping: a raw newline would split one record over two
    // lines, and parsing each line on its own would fail.
    impression.placement = "version \"1\"\n";
    impression.revenueUsd = 0.0125;
    const RevenueRecord record{"Attribution", "user_id", impression};
    revenue.Track(record);   // before Initialize: dropped
    revenue.Initialize("123456", "key");
    revenue.Track(record);
    revenue.Track(record);
    Engine::DataDirectory::SetOverride("");

    std::ifstream in(dir.Path() + "/" + LocalAdRevenue::FileName);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["placement"], "version \"1\"\n");
    EXPECT_EQ(lines[0]["revenueUsd"], 0.0125);
    EXPECT_EQ(lines[0]["userId"], "user_id");
    // The word passed as the SDK key must appear nowhere in the record, so a field name containing
    // "key" would fail this check too.
    EXPECT_EQ(lines[0].dump().find("key"), std::string::npos);
}

} // namespace
