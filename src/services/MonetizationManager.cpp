/*
 * Drives the ad SDKs as a chain of callbacks. OnCreate claims the instance, OnStart configures and
 * starts the SDKs, and the mediation's ready callback installs the interstitial handlers and asks
 * for the first load. After that, a failed load or a closed ad leads to the next load. OnUpdate
 * keeps the chain moving, because it dispatches the callbacks. Requests to show an interstitial
 * meet in ShowInterstitial, which opens the offline popup or starts an end-of-frame routine.
 * isGameLaunched is shared by the automatic first ad and the first-button countdown: whichever
 * comes first uses it up.
 */
#include "src/services/MonetizationManager.h"

#include "src/core/Delegate.h"
#include "src/core/EventHandler.h"
#include "src/services/AdEvents.h"
#include "src/services/Keys.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/AssetStore.h"
#include "engine/platform/AdAttribution.h"
#include "engine/platform/AdMediation.h"
#include "engine/platform/AdRevenue.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>

namespace Services {

namespace {

using Corekit::EventHandler;

Engine::Ref<MonetizationManager> g_instance;

// The ad-tech provider whose consent lets the ad network process data normally.
constexpr int ConsentProviderId = 89;
constexpr int MaxBackOffExponent = 6;

Engine::Ads::IAdMediation& Mediation() { return Engine::Ads::AdMediation::Current(); }

// Resets the handle whether or not the event was pending, so that a spent event is not kept as if
// it were live.
void CancelIfPending(Corekit::ScheduledEvent& event)
{
    if (event.IsPending()) Corekit::Scheduler::Cancel(event);
    event = {};
}

void SetActive(const Engine::Ref<Engine::SceneObject>& object, bool active)
{
    if (Engine::SceneObject* o = object.Get()) o->SetActive(active);
}

} // namespace

MonetizationManager* MonetizationManager::Instance()
{
    return g_instance.Get();
}

Engine::Listeners<>& MonetizationManager::OnLostConnection()
{
    // Built on the first call and independent of the instance, so listeners stay subscribed when a
    // manager is destroyed.
    static Engine::Listeners<> listeners;
    return listeners;
}

bool MonetizationManager::IsConnectedToNetwork()
{
    return Engine::Device::GetInternetReachability() != Engine::Device::Reachability::NotReachable;
}

float MonetizationManager::RetryDelaySeconds(int attempt)
{
    // ldexp(1, n) is 2 to the power n: attempt 3 gives 8 s, attempt 9 is clamped to 6 and gives 64
    // s, and attempt 0 or below gives 1 s.
    return std::ldexp(1.0f, std::clamp(attempt, 0, MaxBackOffExponent));
}

void MonetizationManager::OnCreate()
{
    // A duplicate leaves before it registers as presenter or touches the panels, so the first
    // manager stays in charge.
    if (MonetizationManager* existing = g_instance.Get(); existing && existing != this) {
        Engine::World::Current().Destroy(GetSceneObject());
        return;
    }
    g_instance = this;
    Engine::World::Current().KeepAcrossSceneLoads(GetSceneObject());
    Game::IInterstitialPresenter::Register(this);
    SetActive(_contentTimer, false);
    SetActive(_panelNoConnectionPopUp, false);
}

void MonetizationManager::OnDestroy()
{
    // A duplicate that is being destroyed must stop here: going on would clear the SDK handlers
    // that the first manager relies on.
    if (g_instance.Get() != this) {
        return;
    }
    Game::IInterstitialPresenter::Unregister(this);
    // The SDK must not call into a manager that is gone.
    Mediation().SetSdkInitializedHandler({});
    Mediation().SetInterstitialHandlers({});
    Mediation().SetRewardedHandlers({});
    // The retries are bound to the bare this pointer, unlike the SDK handlers, which hold a Ref,
    // so they must not outlive the object.
    CancelIfPending(m_interstitialRetry);
    CancelIfPending(m_rewardedRetry);
    if (Engine::Button* button = FirstButton.Get(); button && m_firstButtonListener != 0) {
        button->OnClick().Remove(m_firstButtonListener);
    }
    // Without this the game would stay at time scale 0, as no update of this manager is left to
    // close the popup.
    if (_isOpenedNoConnectionPopUp) {
        Engine::Time::SetTimeScale(m_timeScaleBeforePopUp);
    }
    g_instance = {};
}

void MonetizationManager::OnStart()
{
    // Keeps a duplicate that still gets started from initialising the SDKs a second time.
    if (g_instance.Get() != this) {
        return;
    }
    Engine::Time::SetTargetFrameRate(60);
    const AdMediationData* data = m_MediationData.Get();
    if (!data) {
        data = Engine::AssetStore::Main().Load<AdMediationData>(AdMediationData::AssetPath);
    }
    // Declared outside the branch because data may point at it for the rest of the function. The
    // settings come from the assigned asset, else the one at AssetPath, else these defaults.
    const AdMediationData defaults;
    if (!data) data = &defaults;
    Engine::Ads::AdMediation::Local().Configure(Engine::Ads::AdMediation::WithOverrides(data->ToSettings()));
    m_attributionPlatformName = data->m_AttributionPlatformName;
    // The unit ids and the placement are stored before the SDKs start, since the load and show
    // calls that follow from the ready callback use them.
    m_interstitialUnitId = Keys::InterstitialUnitId();
    m_placement = "version " + std::string(Engine::Device::Version());
    m_rewardedUnitId = Keys::RewardedUnitId();

    AttributionConnect();
    AdMediationInitialization();
    RevenueReportingInitialization();
}

void MonetizationManager::OnUpdate()
{
    // Unscaled time keeps the callbacks coming while the popup holds the time scale at 0.
    Mediation().DispatchCallbacks(Engine::Time::UnscaledNow());
    if (_isOpenedNoConnectionPopUp && IsConnectedToNetwork()) {
        HideNoConnectionPopUp();
    }
}

void MonetizationManager::AttributionConnect()
{
    Engine::Ads::IAttribution& attribution = Engine::Ads::Attribution::Current();
    attribution.Start(Keys::AttributionApiKey());
    attribution.SetAppStoreType(Engine::Ads::AppStore::GooglePlay);
    attribution.SetCustomerUserId("user_id");
    // Read back only after it has been set; OnInterstitialRevenuePaid sends this value with every
    // impression.
    attributionUserId = attribution.CustomerUserId();
    attribution.Connect();
    EventHandler::Execute(AdEvents::OnAdSdkStarted, std::string("attribution"));
}

void MonetizationManager::AdMediationInitialization()
{
    // The handler captures a Ref instead of this, so a callback that arrives after destruction
    // finds null and does nothing. It is installed before InitializeSdk so that the ready report
    // cannot be missed.
    const Engine::Ref<MonetizationManager> self(this);
    Mediation().SetSdkInitializedHandler([self] {
        if (MonetizationManager* m = self.Get()) m->OnSdkInitialized();
    });
    Mediation().SetSdkKey(Keys::MediationSdkKey());
    Mediation().InitializeSdk();
    EventHandler::Execute(AdEvents::OnAdSdkStarted, std::string("mediation"));
}

void MonetizationManager::RevenueReportingInitialization()
{
    Engine::Ads::AdRevenue::Current().Initialize(Keys::RevenueAppId(), Keys::RevenueAppKey());
    EventHandler::Execute(AdEvents::OnAdSdkStarted, std::string("revenue"));
}

// The data-processing options and the do-not-sell flag are set before InitializeInterstitialAds,
// so they are in place when the first ad is requested.
void MonetizationManager::OnSdkInitialized()
{
    if (Mediation().HasAdditionalConsent(ConsentProviderId)) {
        Mediation().SetDataProcessingOptions({"LDU"}, 0, 0);
    } else {
        Mediation().SetDataProcessingOptions({}, 0, 0);
    }
    Mediation().SetDoNotSell(true);
    Engine::Log::Info("The ad mediation SDK is initialised");
    EventHandler::Execute(AdEvents::OnAdSdkStarted, std::string("mediation ready"));
    InitializeInterstitialAds();
}

void MonetizationManager::InitializeInterstitialAds()
{
    const Engine::Ref<MonetizationManager> self(this);
    Engine::Ads::AdHandlers handlers;
    handlers.loaded = [self](const std::string&) {
        if (MonetizationManager* m = self.Get()) m->OnInterstitialLoaded();
    };
    handlers.loadFailed = [self](const std::string&, const Engine::Ads::AdError&) {
        if (MonetizationManager* m = self.Get()) m->OnInterstitialLoadFailed();
    };
    // A failed display is handled like a close: the next ad is loaded, and OnInterstitialHidden is
    // raised in both cases.
    handlers.displayFailed = [self](const std::string&, const Engine::Ads::AdError&) {
        if (MonetizationManager* m = self.Get()) m->OnInterstitialClosed();
    };
    handlers.hidden = [self](const std::string&) {
        if (MonetizationManager* m = self.Get()) m->OnInterstitialClosed();
    };
    handlers.revenuePaid = [self](const std::string&, const Engine::Ads::ImpressionInfo& impression) {
        if (MonetizationManager* m = self.Get()) m->OnInterstitialRevenuePaid(impression);
    };
    // Displayed and clicked: nothing to do.
    Mediation().SetInterstitialHandlers(std::move(handlers));
    // Comes after the handlers are installed, so that the outcome of the first load is not lost.
    LoadInterstitial();
}

void MonetizationManager::LoadInterstitial()
{
    // When a scheduled retry is the caller, its event has already fired, so the handle is dropped.
    m_interstitialRetry = {};
    EventHandler::Execute(AdEvents::OnInterstitialLoadStarted, retryAttemptInterstitial);
    Mediation().LoadInterstitial(m_interstitialUnitId);
}

void MonetizationManager::OnInterstitialLoaded()
{
    EventHandler::Execute(AdEvents::OnInterstitialLoaded);
    // A success ends the back-off: the next failure waits 2 s again.
    retryAttemptInterstitial = 0;
    if (isGameLaunched) {
        // Cleared before showing, so ads that load later wait for a request.
        isGameLaunched = false;
        ShowInterstitial();
    }
}

void MonetizationManager::OnInterstitialLoadFailed()
{
    // Counted before the delay is computed, so the first failure waits 2 s and not 1 s.
    ++retryAttemptInterstitial;
    const float delay = RetryDelaySeconds(retryAttemptInterstitial);
    EventHandler::Execute(AdEvents::OnInterstitialLoadFailed, retryAttemptInterstitial, delay);
    // A retry that is still waiting is replaced, so there are never two loads scheduled side by
    // side.
    CancelIfPending(m_interstitialRetry);
    m_interstitialRetry = Corekit::Scheduler::Schedule(delay, Corekit::Bind<&MonetizationManager::LoadInterstitial>(this));
}

void MonetizationManager::OnInterstitialClosed()
{
    EventHandler::Execute(AdEvents::OnInterstitialHidden);
    LoadInterstitial();
}

void MonetizationManager::OnInterstitialRevenuePaid(const Engine::Ads::ImpressionInfo& impression)
{
    Engine::Ads::AdRevenue::Current().Track({m_attributionPlatformName, attributionUserId, impression});
}

// The connection is checked at the moment of the request, but whether an ad is ready is checked
// only when the routine resumes at the end of the frame.
void MonetizationManager::ShowInterstitial()
{
    EventHandler::Execute(AdEvents::OnInterstitialRequested);
    if (!IsConnectedToNetwork()) {
        ShowNoConnectionPopUp();
        OnLostConnection().Invoke();
        return;
    }
    if (m_ShowInterstitialRoutine.IsRunning()) {
        Engine::StopRoutine(m_ShowInterstitialRoutine);
    }
    m_ShowInterstitialRoutine = Engine::StartRoutine(*this, ShowInterstitialWithDelay());
}

Engine::Routine MonetizationManager::ShowInterstitialWithDelay()
{
    // At the end of the frame that asked: several requests of one frame show one ad.
    co_await Engine::EndOfFrame{};
    if (Mediation().IsInterstitialReady(m_interstitialUnitId)) {
        Engine::Log::Info("InterstitialReady");
        EventHandler::Execute(AdEvents::OnInterstitialShown, m_placement);
        Mediation().ShowInterstitial(m_interstitialUnitId, m_placement);
    } else {
        EventHandler::Execute(AdEvents::OnInterstitialNotReady);
    }
    m_ShowInterstitialRoutine = {};
}

// The request itself is made when the countdown ends, so connection and readiness are judged then
// and not at this call.
void MonetizationManager::ShowInterstitialOnTimer()
{
    Engine::StartRoutine(*this, WaitToShowInterstitial());
}

void MonetizationManager::OnButtonPressShowInterstitialInitialization()
{
    Engine::Button* button = FirstButton.Get();
    // A stored listener id means the button is already hooked up; repeated calls must not add a
    // second listener.
    if (!button || m_firstButtonListener != 0) {
        return;
    }
    const Engine::Ref<MonetizationManager> self(this);
    m_firstButtonListener = button->OnClick().Add([self] {
        MonetizationManager* m = self.Get();
        // If the first loaded ad has already used up the flag, the press does nothing. If the
        // press comes first, the ad that loads later is not shown automatically.
        if (m && m->isGameLaunched) {
            m->isGameLaunched = false;
            Engine::StartRoutine(*m, m->WaitToShowInterstitial());
        }
    });
}

Engine::Routine MonetizationManager::WaitToShowInterstitial()
{
    SetActive(_contentTimer, true);
    // Keeps the division below from using a tiny length. With _timeAds at 0 the loop is skipped
    // and the ad is requested at once.
    const float length = std::max(_timeAds, 0.001f);
    // The extra second makes the rounded-down text count 3, 2, 1 for a _timeAds of 3: p starts at
    // 4, and at p = 2.5 the text reads 2 and the bar is half full.
    float p = _timeAds + 1.0f;
    while (p > 1.0f) {
        p -= Engine::Time::SmoothDeltaTime();
        SetValue(p, (p - 1.0f) / length);
        co_await Engine::NextFrame{};
    }
    SetActive(_contentTimer, false);
    ShowInterstitial();
}

void MonetizationManager::SetValue(float value, float progress)
{
    if (Engine::Image* bar = _progressTimer.Get()) {
        // The last step can take p below 1, which makes the progress negative, hence the clamp.
        bar->m_FillAmount = std::clamp(progress, 0.0f, 1.0f);
    }
    if (Engine::Text* text = _textTimer.Get()) {
        // The seconds component of a time span of `value` seconds.
        const long long whole = static_cast<long long>(std::floor(std::max(value, 0.0f)));
        // Only the seconds within the minute are shown: 75.4 gives 75 and then 15.
        text->SetText(std::to_string(whole % 60));
    }
}

void MonetizationManager::ShowNoConnectionPopUp()
{
    // The time scale is saved only on the first opening. A second request while the popup is up
    // would save the popup's own 0 and lose the real value.
    if (!_isOpenedNoConnectionPopUp) {
        m_timeScaleBeforePopUp = Engine::Time::TimeScale();
    }
    _isOpenedNoConnectionPopUp = true;
    SetActive(_panelNoConnectionPopUp, true);
    Engine::Time::SetTimeScale(0.0f);
    EventHandler::Execute(AdEvents::OnNoConnectionPopup, true);
}

void MonetizationManager::HideNoConnectionPopUp()
{
    _isOpenedNoConnectionPopUp = false;
    SetActive(_panelNoConnectionPopUp, false);
    // A saved 0 means time was already stopped when the popup opened; the scale then becomes 1.
    Engine::Time::SetTimeScale(m_timeScaleBeforePopUp > 0.0f ? m_timeScaleBeforePopUp : 1.0f);
    EventHandler::Execute(AdEvents::OnNoConnectionPopup, false);
}

// Follows the interstitial pattern: a load resets the retry count, a failure backs off, and a
// close or failed display loads the next ad. It must run after OnStart, which fills
// m_rewardedUnitId.
void MonetizationManager::InitializeRewardedAds()
{
    const Engine::Ref<MonetizationManager> self(this);
    Engine::Ads::AdHandlers handlers;
    handlers.loaded = [self](const std::string&) {
        if (MonetizationManager* m = self.Get()) m->retryAttemptRewarded = 0;
    };
    handlers.loadFailed = [self](const std::string&, const Engine::Ads::AdError&) {
        if (MonetizationManager* m = self.Get()) m->OnRewardedLoadFailed();
    };
    handlers.displayFailed = [self](const std::string&, const Engine::Ads::AdError&) {
        if (MonetizationManager* m = self.Get()) m->LoadRewardedAd();
    };
    handlers.hidden = [self](const std::string&) {
        if (MonetizationManager* m = self.Get()) m->LoadRewardedAd();
    };
    // Displayed, clicked, revenue and the reward itself: nothing yet (no reward is offered).
    Mediation().SetRewardedHandlers(std::move(handlers));
    LoadRewardedAd();
}

void MonetizationManager::LoadRewardedAd()
{
    m_rewardedRetry = {};
    Mediation().LoadRewardedAd(m_rewardedUnitId);
}

void MonetizationManager::OnRewardedLoadFailed()
{
    ++retryAttemptRewarded;
    CancelIfPending(m_rewardedRetry);
    m_rewardedRetry = Corekit::Scheduler::Schedule(RetryDelaySeconds(retryAttemptRewarded),
                                                   Corekit::Bind<&MonetizationManager::LoadRewardedAd>(this));
}

// Unlike ShowInterstitial, this shows the ad at once instead of at the end of the frame, and going
// offline here opens the popup without invoking OnLostConnection. A request with no ad ready is
// dropped.
void MonetizationManager::ShowRewarded()
{
    if (!IsConnectedToNetwork()) {
        ShowNoConnectionPopUp();
        return;
    }
    // A phone bridge swallows whatever its SDK throws on show; the local layer throws nothing.
    if (Mediation().IsRewardedAdReady(m_rewardedUnitId)) {
        Mediation().ShowRewardedAd(m_rewardedUnitId);
    }
}

void MonetizationManager::PopupOpen(Engine::SceneObject* window)
{
    if (window) window->SetActive(true);
}

void MonetizationManager::PopupClose(Engine::SceneObject* window)
{
    if (window) window->SetActive(false);
}

void MonetizationManager::OpenUrl(const std::string& url)
{
    Engine::Device::OpenUrl(url);
}

void MonetizationManager::ReportEvent(const std::string&)
{
    // Analytics messages are accepted and dropped: no analytics SDK is wired in.
}

} // namespace Services
