#pragma once
// MonetizationManager: starts the ad SDKs at launch, keeps one interstitial loaded (reloading
// after failures with a 2, 4, 8, 16, 32, 64 s back-off in game time), shows it when asked and
// the device is online, shows the first one that loads after launch at once, offers a timed
// interstitial with an on-screen countdown, holds the rewarded-ad machinery, reports the
// revenue of every interstitial impression, and stops the game with the no-connection popup
// while the device is offline.
//
//   if (auto* ads = MonetizationManager::Instance()) ads->ShowInterstitial();
//
// Rules:
// - One manager, kept across scene loads; a second one destroys its own object. It is the
//   round mode's and the finish window's interstitial presenter while it exists.
// - Start-up order (before the first frame): attribution (customer user id "user_id", read
//   back), mediation (key, initialise), revenue; when the mediation reports that it is ready:
//   data-processing options ("LDU" 0/0 with consent of ad-tech provider 89, else none), the
//   do-not-sell flag, the interstitial handlers and the first load.
// - A request while offline opens the popup (time scale 0) and calls OnLostConnection once;
//   nothing is retried. The popup closes at the first frame that finds the device online and
//   the time scale comes back to what it was.
// - A request online shows the loaded interstitial at the end of the frame; another request in
//   that frame replaces the pending one; an interstitial that is not ready is dropped.
// - Callbacks of the SDKs are delivered once a frame from this component's update.
#include "src/core/Scheduler.h"
#include "src/game/RoundMode.h"
#include "src/services/AdMediationData.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Listeners.h"
#include "engine/core/Routine.h"
#include "engine/data/DataAsset.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>

namespace Engine::Ads {
struct ImpressionInfo;
struct AdError;
} // namespace Engine::Ads

namespace Services {

class MonetizationManager final : public Engine::Component, public Game::IInterstitialPresenter {
public:
    // Authored (the underscore names are the screens' own).
    Engine::AssetRef<AdMediationData> m_MediationData;   // default "Ads/Mediation"
    Engine::Ref<Engine::SceneObject> _contentTimer;       // the countdown's panel
    Engine::Ref<Engine::Text> _textTimer;
    Engine::Ref<Engine::Image> _progressTimer;
    float _timeAds = 3.0f;
    Engine::Ref<Engine::SceneObject> _panelNoConnectionPopUp;
    Engine::Ref<Engine::Button> FirstButton;

    static MonetizationManager* Instance();
    // Called when an interstitial is requested while offline.
    static Engine::Listeners<>& OnLostConnection();
    static bool IsConnectedToNetwork();
    // 2 ^ min(6, attempt) seconds: 2, 4, 8, 16, 32, 64, 64, ...
    static float RetryDelaySeconds(int attempt);

    std::function<void()> OnRewardFinish;   // rewarded ads pay nothing yet: never called

    void ShowInterstitial() override;
    void ShowInterstitialOnTimer();
    void OnButtonPressShowInterstitialInitialization();
    void ShowRewarded();
    void InitializeRewardedAds();

    // For screen buttons.
    void PopupOpen(Engine::SceneObject* window);
    void PopupClose(Engine::SceneObject* window);
    void OpenUrl(const std::string& url);
    void ReportEvent(const std::string& message);

    const std::string& AttributionUserId() const { return attributionUserId; }
    const std::string& InterstitialUnitId() const { return m_interstitialUnitId; }
    int RetryAttemptInterstitial() const { return retryAttemptInterstitial; }
    int RetryAttemptRewarded() const { return retryAttemptRewarded; }
    bool IsGameLaunched() const { return isGameLaunched; }
    bool IsNoConnectionPopUpOpen() const { return _isOpenedNoConnectionPopUp; }
    bool IsShowPending() const { return m_ShowInterstitialRoutine.IsRunning(); }

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void AttributionConnect();
    void AdMediationInitialization();
    void RevenueReportingInitialization();
    void OnSdkInitialized();
    void InitializeInterstitialAds();
    void LoadInterstitial();
    void LoadRewardedAd();
    void ShowNoConnectionPopUp();
    void HideNoConnectionPopUp();
    void SetValue(float value, float progress);
    Engine::Routine ShowInterstitialWithDelay();
    Engine::Routine WaitToShowInterstitial();

    void OnInterstitialLoaded();
    void OnInterstitialLoadFailed();
    void OnInterstitialClosed();
    void OnInterstitialRevenuePaid(const Engine::Ads::ImpressionInfo& impression);
    void OnRewardedLoadFailed();

    std::string attributionUserId;
    std::string m_interstitialUnitId;
    std::string m_placement;   // what every interstitial is shown for: "version " and the build's
    std::string m_rewardedUnitId;
    std::string m_attributionPlatformName;
    int retryAttemptInterstitial = 0;
    int retryAttemptRewarded = 0;
    bool isGameLaunched = true;
    bool _isOpenedNoConnectionPopUp = false;
    float m_timeScaleBeforePopUp = 1.0f;
    Engine::RoutineHandle m_ShowInterstitialRoutine;
    Corekit::ScheduledEvent m_interstitialRetry;
    Corekit::ScheduledEvent m_rewardedRetry;
    Engine::ListenerId m_firstButtonListener{};
};

} // namespace Services
