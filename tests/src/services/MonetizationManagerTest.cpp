// The advertising manager against a scripted mediation SDK: start-up order, the kept-loaded
// interstitial and its back-off, the launch-time show, requests while offline and the popup.
#include "../ui/UiTestSupport.h"

#include "src/services/Keys.h"
#include "src/services/MonetizationManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/AdAttribution.h"
#include "engine/platform/AdMediation.h"
#include "engine/platform/AdRevenue.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

using Services::MonetizationManager;
namespace Ads = Engine::Ads;

namespace {

// Records what the manager asks and lets the test answer as the SDK would.
class ScriptedMediation final : public Ads::IAdMediation {
public:
    // The handler is kept, not called, so a test picks the moment at which the SDK reports ready
    // by calling onInitialized itself.
    void SetSdkInitializedHandler(std::function<void()> handler) override { onInitialized = std::move(handler); }
    // The log tells only whether a key was given, so tests can check the order of calls without
    // spelling the key out.
    void SetSdkKey(const std::string& key) override { calls.push_back(key.empty() ? "key (empty)" : "key"); }
    void InitializeSdk() override { calls.push_back("initialize"); }
    // True from the start, so it says nothing about the ready moment; that comes from
    // onInitialized alone.
    bool IsInitialized() const override { return true; }
    // Consent is granted for this one provider number only; a question about another number reads
    // as no consent, even with the flag set.
    bool HasAdditionalConsent(int provider) const override { return provider == 89 && consent; }
    void SetDataProcessingOptions(std::vector<std::string> options, int country, int state) override
    {
        // Country and state are written after each option, so one option gives "[LDU 0 0]" while
        // an empty list gives "[]" and shows neither number.
        std::string call = "data processing [";
        for (const auto& o : options) call += o + " " + std::to_string(country) + " " + std::to_string(state);
        calls.push_back(call + "]");
    }
    void SetDoNotSell(bool value) override { calls.push_back(value ? "do not sell" : "may sell"); }
    void SetInterstitialHandlers(Ads::AdHandlers h) override { handlers = std::move(h); }
    void LoadInterstitial(const std::string& unit) override
    {
        // A load only gets noted here. It stays open until the test answers with Loaded() or
        // LoadFailed(), and the time stamps let the back-off be measured afterwards.
        ++loads;
        loadTimes.push_back(Engine::Time::Now());
        lastUnit = unit;
    }
    bool IsInterstitialReady(const std::string&) const override { return ready; }
    void ShowInterstitial(const std::string&, const std::string& placement) override
    {
        // A show uses the ad up, so the next readiness check fails unless keepReady is set.
        ready = keepReady;
        shows.push_back(placement);
    }
    void SetRewardedHandlers(Ads::AdHandlers) override {}
    void LoadRewardedAd(const std::string&) override {}
    bool IsRewardedAdReady(const std::string&) const override { return false; }
    void ShowRewardedAd(const std::string&) override {}
    void DispatchCallbacks(double) override {}

    void Loaded()
    {
        // Ready is set before the callback, so a manager that checks for an ad from inside its
        // loaded handler finds one.
        ready = true;
        handlers.loaded(lastUnit);
    }
    void LoadFailed() { handlers.loadFailed(lastUnit, {204, "No fill"}); }

    bool consent = false;
    bool ready = false;
    bool keepReady = false;   // a second show would find an ad again
    int loads = 0;
    std::vector<double> loadTimes;
    std::string lastUnit;
    std::vector<std::string> calls;
    std::vector<std::string> shows;
    std::function<void()> onInitialized;
    Ads::AdHandlers handlers;
};

class MonetizationTest : public UiTest::UiFixture {
protected:
    MonetizationTest()
    {
        Ads::AdMediation::SetCurrent(&sdk);
        Engine::Device::SetReachabilityOverride(Engine::Device::ReachabilityOverride::Online);
    }
    ~MonetizationTest() override
    {
        // The world has to go first: sdk is a member of this derived class and is destroyed before
        // the base's members, so a manager still living in the world would outlast the SDK it
        // talks to.
        m_world.reset();
        Ads::AdMediation::SetCurrent(nullptr);
        Engine::Device::SetReachabilityOverride(Engine::Device::ReachabilityOverride::None);
    }

    // A started manager whose SDK reported ready: its first load is under way.
    MonetizationManager& StartManager()
    {
        Engine::SceneObject& object = world.CreateObject("Ads");
        popup = &world.CreateObject("No Connection", &object.GetTransform());
        auto& m = object.AddComponent<MonetizationManager>();
        m._panelNoConnectionPopUp = popup;
        // This step must come before the ready signal: the handler is registered while the manager
        // starts, and calling an empty std::function throws.
        world.Step(UiTest::Frame);   // OnStart: the SDKs start
        sdk.onInitialized();
        return m;
    }

    bool StepUntilLoads(int loads)
    {
        // The frame limit turns a load that never comes into a failed test instead of a hang. The
        // longest wait asked for is 64 s, so a frame must last at least 6.4 ms for it to fit.
        for (int frame = 0; frame < 10000 && sdk.loads < loads; ++frame) {
            world.Step(UiTest::Frame);
        }
        // Equality, not "at least": two loads within one step count as a failure too.
        return sdk.loads == loads;
    }

    ScriptedMediation sdk;
    Engine::SceneObject* popup = nullptr;
};

TEST_F(MonetizationTest, TheSdksStartInOrderAndConsentDecidesTheDataProcessingOptions)
{
    for (const bool consent : {false, true}) {
        // Assigning clears the recorded calls but keeps the object's address, so the pointer given
        // to SetCurrent still holds for the second round.
        sdk = {};
        sdk.consent = consent;
        m_world.reset();
        Core::ResetDomain();
        m_world = std::make_unique<Engine::World>();
        auto* w = m_world.get();
        Engine::SceneObject& object = w->CreateObject("Ads");
        auto& m = object.AddComponent<MonetizationManager>();
        w->Step(UiTest::Frame);
        // The whole list is compared, so an extra call before the ready signal fails as well as a
        // wrong order.
        EXPECT_EQ(sdk.calls, (std::vector<std::string>{"key", "initialize"}));
        EXPECT_EQ(Engine::Time::TargetFrameRate(), 60);
        EXPECT_EQ(m.AttributionUserId(), "user_id");
        EXPECT_TRUE(Ads::Attribution::Local().IsConnected());
        EXPECT_TRUE(Ads::AdRevenue::Local().IsInitialized());
        EXPECT_EQ(sdk.loads, 0);   // nothing loads before the SDK is ready

        sdk.onInitialized();
        EXPECT_EQ(sdk.calls.at(2), consent ? "data processing [LDU 0 0]" : "data processing []");
        EXPECT_EQ(sdk.calls.at(3), "do not sell");
        EXPECT_EQ(sdk.loads, 1);
        EXPECT_EQ(sdk.lastUnit, Services::Keys::InterstitialUnitId());
    }
}

TEST_F(MonetizationTest, LoadFailuresBackOffTwoFourEightSixteenThirtyTwoThenSixtyFourSeconds)
{
    // The delay is 2 to the power of the attempt, with the exponent held at 6: attempt 3 waits 8
    // s, and attempts 6, 7 and 8 all wait 64 s.
    const float table[] = {2, 4, 8, 16, 32, 64, 64, 64};
    for (int attempt = 1; attempt <= 8; ++attempt) {
        EXPECT_EQ(MonetizationManager::RetryDelaySeconds(attempt), table[attempt - 1]) << attempt;
    }

    MonetizationManager& m = StartManager();
    for (int failure = 1; failure <= 7; ++failure) {
        const double failedAt = Engine::Time::Now();
        sdk.LoadFailed();
        EXPECT_EQ(m.RetryAttemptInterstitial(), failure);
        // The first load came from StartManager, so failure n is followed by load n + 1: after the
        // third failure the fourth load is due 8 s later.
        ASSERT_TRUE(StepUntilLoads(failure + 1));
        // A retry can only fire on a step, so it may come up to one frame late; the tiny extra
        // covers rounding.
        EXPECT_NEAR(sdk.loadTimes.back() - failedAt, table[failure - 1], UiTest::Frame + 1e-6) << failure;
    }
    sdk.Loaded();
    // One success clears the count, so a later failure starts again at 2 s.
    EXPECT_EQ(m.RetryAttemptInterstitial(), 0);
}

TEST_F(MonetizationTest, TheFirstLoadAfterLaunchIsShownAtOnceAndLaterLoadsAreOnlyKept)
{
    MonetizationManager& m = StartManager();
    sdk.Loaded();
    EXPECT_FALSE(m.IsGameLaunched());
    EXPECT_TRUE(sdk.shows.empty());   // at the end of the frame that asked
    world.Step(UiTest::Frame);
    // The placement name carries the device's version string.
    EXPECT_EQ(sdk.shows, (std::vector<std::string>{"version " + std::string(Engine::Device::Version())}));

    // No step lies between this callback and the check, so the load must be asked for inside the
    // handler itself.
    sdk.handlers.hidden(sdk.lastUnit);   // closed: the next one loads at once
    EXPECT_EQ(sdk.loads, 2);
    sdk.Loaded();
    world.Step(UiTest::Frame);
    EXPECT_EQ(sdk.shows.size(), 1u);
    EXPECT_TRUE(sdk.ready);

    m.ShowInterstitial();   // a request shows what is kept
    world.Step(UiTest::Frame);
    EXPECT_EQ(sdk.shows.size(), 2u);
    m.ShowInterstitial();   // nothing ready: dropped
    world.Step(UiTest::Frame);
    EXPECT_EQ(sdk.shows.size(), 2u);
}

TEST_F(MonetizationTest, RequestsOfOneFrameReplaceThePendingShow)
{
    MonetizationManager& m = StartManager();
    // The fake keeps its ad after a show, so three separate shows would be recorded as three.
    // Without this the first show would use up the ad and hide the extra ones.
    sdk.keepReady = true;
    sdk.Loaded();   // the launch-time request
    m.ShowInterstitial();
    m.ShowInterstitial();
    EXPECT_TRUE(m.IsShowPending());
    world.Step(UiTest::Frame);
    EXPECT_FALSE(m.IsShowPending());
    EXPECT_EQ(sdk.shows.size(), 1u);
}

TEST_F(MonetizationTest, OfflineRequestsStopTheGameUntilTheConnectionReturns)
{
    MonetizationManager& m = StartManager();
    int lost = 0;
    const Engine::ListenerId id = MonetizationManager::OnLostConnection().Add([&lost] { ++lost; });
    sdk.LoadFailed();   // a retry waits in game time
    // A scale other than 1 lets the end of the test tell a restored value from a plain reset to
    // normal speed.
    Engine::Time::SetTimeScale(0.5f);
    Engine::Device::SetReachabilityOverride(Engine::Device::ReachabilityOverride::Offline);

    m.ShowInterstitial();
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(m.IsNoConnectionPopUpOpen());
    EXPECT_TRUE(popup->IsActiveSelf());
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    m.ShowInterstitial();   // once per request
    EXPECT_EQ(lost, 2);
    for (int frame = 0; frame < 100; ++frame) world.Step(UiTest::Frame);
    EXPECT_TRUE(m.IsNoConnectionPopUpOpen());
    EXPECT_EQ(sdk.loads, 1);   // game time stands: the retry waits too
    EXPECT_TRUE(sdk.shows.empty());

    Engine::Device::SetReachabilityOverride(Engine::Device::ReachabilityOverride::Online);
    world.Step(UiTest::Frame);
    EXPECT_FALSE(m.IsNoConnectionPopUpOpen());
    EXPECT_FALSE(popup->IsActiveSelf());
    // The second request came while the scale was already 0. Getting 0.5 back shows that it did
    // not overwrite the remembered scale with that 0.
    EXPECT_EQ(Engine::Time::TimeScale(), 0.5f);
    EXPECT_EQ(lost, 2);   // nothing is retried
    EXPECT_TRUE(sdk.shows.empty());
    // The event is reached without an instance and the listener refers to a local counter, so it
    // has to be removed before the counter goes out of scope.
    MonetizationManager::OnLostConnection().Remove(id);
}

TEST_F(MonetizationTest, ASecondManagerRemovesItselfAndTheFirstPresentsTheInterstitials)
{
    MonetizationManager& m = StartManager();
    Engine::SceneObject& second = world.CreateObject("Ads 2");
    second.AddComponent<MonetizationManager>();
    world.Step(UiTest::Frame);
    EXPECT_EQ(MonetizationManager::Instance(), &m);
    EXPECT_EQ(Game::IInterstitialPresenter::Current(), &m);
    // The four are the first manager's: key, initialize, data processing, do not sell.
    EXPECT_EQ(sdk.calls.size(), 4u);   // the second one started nothing
}

TEST_F(MonetizationTest, TheCountdownReadsThreeTwoOneThenAsksAndTheFirstButtonArmsItOnce)
{
    MonetizationManager& m = StartManager();
    Engine::SceneObject& panel = world.CreateObject("Countdown");
    auto& text = world.CreateObject("Value", &panel.GetTransform()).AddComponent<Engine::Text>();
    auto& bar = world.CreateObject("Bar", &panel.GetTransform()).AddComponent<Engine::Image>();
    auto& button = world.CreateObject("First").AddComponent<Engine::Button>();
    m._contentTimer = &panel;
    m._textTimer = &text;
    m._progressTimer = &bar;
    m.FirstButton = &button;
    m.OnButtonPressShowInterstitialInitialization();
    m.OnButtonPressShowInterstitialInitialization();   // one listener, however often armed

    // Runs the countdown to its end and returns the digits it showed. It stops when the manager
    // hides the panel, so the panel must already be open when this is called.
    const auto countdown = [&] {
        std::string seen;
        float lastFill = 2.0f;
        while (panel.IsActiveSelf()) {
            // The text stays the same for many frames, so it is added only when its last character
            // changes: "3", "3", "2" gives "32".
            if (seen.empty() || seen.back() != text.GetText().back()) seen += text.GetText();
            // The bar may stand still or shrink but never grow; the start value of 2 lets the
            // first reading through.
            EXPECT_LE(bar.m_FillAmount, lastFill);
            lastFill = bar.m_FillAmount;
            world.Step(UiTest::Frame);
        }
        return seen;
    };
    button.Click();
    button.Click();
    // The click itself uses up the launch-time show, before the countdown has run.
    EXPECT_FALSE(m.IsGameLaunched());
    EXPECT_EQ(countdown(), "321");
    EXPECT_EQ(sdk.shows.size(), 0u);   // asked, but nothing was loaded: dropped

    sdk.handlers.loaded(sdk.lastUnit);   // kept, not shown: the launch show went to the button
    sdk.ready = true;
    world.Step(UiTest::Frame);
    EXPECT_TRUE(sdk.shows.empty());
    button.Click();   // armed once only
    // The first click took the listener away, so this one does not open the panel.
    EXPECT_FALSE(panel.IsActiveSelf());
    // Starting the countdown directly needs no armed button. This time an ad is ready, so the
    // request at its end leads to a show.
    m.ShowInterstitialOnTimer();
    EXPECT_EQ(countdown(), "321");
    // The show comes at the end of the frame that asked, hence one more step after the panel has
    // closed.
    world.Step(UiTest::Frame);
    EXPECT_EQ(sdk.shows.size(), 1u);
}

TEST_F(MonetizationTest, ARewardedRequestOfflineOpensThePopupWithoutTellingTheListeners)
{
    MonetizationManager& m = StartManager();
    int lost = 0;
    const Engine::ListenerId id = MonetizationManager::OnLostConnection().Add([&lost] { ++lost; });
    Engine::Device::SetReachabilityOverride(Engine::Device::ReachabilityOverride::Offline);
    m.ShowRewarded();
    EXPECT_TRUE(m.IsNoConnectionPopUpOpen());
    // Unlike ShowInterstitial(), which raises the event on each offline request, the rewarded
    // request opens the popup only.
    EXPECT_EQ(lost, 0);
    MonetizationManager::OnLostConnection().Remove(id);
}

TEST_F(MonetizationTest, ASecondKeysHolderRemovesItsOwnObject)
{
    auto& first = world.CreateObject("Keys").AddComponent<Services::Keys>();
    Engine::SceneObject& second = world.CreateObject("Keys 2");
    second.AddComponent<Services::Keys>();
    // The weak handle is taken before the step, because the plain reference dangles once the
    // object removes itself; the handle then reads null.
    const Engine::Ref<Engine::SceneObject> secondObject(&second);
    world.Step(UiTest::Frame);
    EXPECT_EQ(Services::Keys::Instance(), &first);
    EXPECT_EQ(secondObject.Get(), nullptr);
    // Only the key's length is checked, so its text stays out of the test.
    EXPECT_EQ(Services::Keys::MediationSdkKey().size(), 86u);
}

} // namespace
