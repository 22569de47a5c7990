#pragma once
// Ad mediation: the interface through which the game loads and shows full-screen ads, and the
// local layer that stands in for the phone's mediation SDK.
//
//   IAdMediation& ads = AdMediation::Current();
//   ads.SetSdkInitializedHandler([this] { OnSdkReady(); });
//   ads.SetSdkKey(key);                 // never logged
//   ads.InitializeSdk();
//   ads.SetInterstitialHandlers({.loaded = ..., .loadFailed = ...});
//   ads.LoadInterstitial(unitId);
//   ...
//   ads.DispatchCallbacks(unscaledTime);   // once a frame, on the main thread
//
// Every callback is delivered from DispatchCallbacks, never from inside the call that caused it,
// as the phone SDK's bridge posts them to the main thread. The unit a handler gets is the slot's
// own string (a load from inside the handler may change it), and the impression the slot's own:
// a load, show and close allocate nothing once the first load is done. The local layer's loads take
// LocalMediationSettings::loadSeconds and fail at failRate (and always while the device is
// offline); a shown ad is presented on the registered IAdSurface (the game's house-ad window),
// which reports when it closes.
#include "engine/platform/AdServiceSlot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace Engine::Ads {

// What a paid impression reports: the shape of the phone SDK's ad info.
struct ImpressionInfo {
    std::string networkName;        // the ad network that filled the slot
    std::string adUnitId;
    std::string adFormat;           // "INTER" or "REWARDED"
    std::string placement;          // the placement the game passed to Show
    std::string networkPlacement;   // the network's own slot name
    std::string countryCode;        // ISO 3166-1 alpha-2
    double revenueUsd = 0.0;
    std::string revenuePrecision;   // "exact", "estimated" or "publisher_defined"
};

struct AdError {
    int code = 0;
    std::string message;
};

// Handlers of one ad format. Unset handlers are skipped.
struct AdHandlers {
    std::function<void(const std::string& unit)> loaded;
    std::function<void(const std::string& unit, const AdError&)> loadFailed;
    std::function<void(const std::string& unit)> displayed;
    std::function<void(const std::string& unit, const AdError&)> displayFailed;
    std::function<void(const std::string& unit)> clicked;
    std::function<void(const std::string& unit)> hidden;
    std::function<void(const std::string& unit, const ImpressionInfo&)> revenuePaid;
    std::function<void(const std::string& unit)> receivedReward;   // rewarded ads only
};

// Where an ad appears. The real SDK opens its own activity; the local layer asks the game.
class IAdSurface {
public:
    virtual ~IAdSurface() = default;
    // Shows the ad full screen; `closed` is called once when the viewer has closed it.
    virtual void Present(const ImpressionInfo& ad, std::function<void()> closed) = 0;
    virtual bool IsPresenting() const = 0;
};

class IAdMediation {
public:
    virtual ~IAdMediation() = default;

    virtual void SetSdkInitializedHandler(std::function<void()> handler) = 0;
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;

    // Privacy: the consent string's additional-consent list, and the ad network's settings.
    virtual bool HasAdditionalConsent(int adTechProviderId) const = 0;
    virtual void SetDataProcessingOptions(std::vector<std::string> options, int country, int state) = 0;
    virtual void SetDoNotSell(bool doNotSell) = 0;

    virtual void SetInterstitialHandlers(AdHandlers handlers) = 0;
    virtual void LoadInterstitial(const std::string& unit) = 0;
    virtual bool IsInterstitialReady(const std::string& unit) const = 0;
    virtual void ShowInterstitial(const std::string& unit, const std::string& placement) = 0;

    virtual void SetRewardedHandlers(AdHandlers handlers) = 0;
    virtual void LoadRewardedAd(const std::string& unit) = 0;
    virtual bool IsRewardedAdReady(const std::string& unit) const = 0;
    virtual void ShowRewardedAd(const std::string& unit) = 0;

    // Delivers the callbacks that are due. `now` is a clock that runs on while the game is
    // stopped (the unscaled time): the SDK does not stop with the game.
    virtual void DispatchCallbacks(double now) = 0;
};

struct LocalMediationSettings {
    double initializeSeconds = 0.25;
    double loadSeconds = 1.5;
    double failRate = 0.1;           // 0..1: the share of loads that fail
    double revenueMinUsd = 0.002;    // an interstitial impression pays within this range
    double revenueMaxUsd = 0.02;
    std::string networkName = "Fivefold House Ads";
    std::string countryCode = "US";
    std::uint32_t seed = 1;
    bool additionalConsent = false;  // what the consent string says of ad-tech provider 89
};

// The stand-in for the phone SDK. Main thread only.
class LocalAdMediation final : public IAdMediation {
public:
    explicit LocalAdMediation(LocalMediationSettings settings = {});

    void Configure(const LocalMediationSettings& settings);
    const LocalMediationSettings& Settings() const { return m_settings; }
    void SetSurface(IAdSurface* surface) { m_surface = surface; }
    IAdSurface* Surface() const { return m_surface; }

    // What the last privacy calls set (the local ad network keeps them only to report them).
    const std::vector<std::string>& DataProcessingOptions() const { return m_dataProcessingOptions; }
    bool DoNotSell() const { return m_doNotSell; }

    void SetSdkInitializedHandler(std::function<void()> handler) override;
    void SetSdkKey(const std::string& key) override;
    void InitializeSdk() override;
    bool IsInitialized() const override { return m_initialized; }
    bool HasAdditionalConsent(int adTechProviderId) const override;
    void SetDataProcessingOptions(std::vector<std::string> options, int country, int state) override;
    void SetDoNotSell(bool doNotSell) override { m_doNotSell = doNotSell; }
    void SetInterstitialHandlers(AdHandlers handlers) override { m_interstitial.handlers = std::move(handlers); }
    void LoadInterstitial(const std::string& unit) override { Load(m_interstitial, unit); }
    bool IsInterstitialReady(const std::string& unit) const override { return IsReady(m_interstitial, unit); }
    void ShowInterstitial(const std::string& unit, const std::string& placement) override;
    void SetRewardedHandlers(AdHandlers handlers) override { m_rewarded.handlers = std::move(handlers); }
    void LoadRewardedAd(const std::string& unit) override { Load(m_rewarded, unit); }
    bool IsRewardedAdReady(const std::string& unit) const override { return IsReady(m_rewarded, unit); }
    void ShowRewardedAd(const std::string& unit) override;
    void DispatchCallbacks(double now) override;

private:
    enum class SlotState { Empty, Loading, Ready, Showing };
    struct Slot {
        explicit Slot(const char* adFormat);
        const char* format;
        AdHandlers handlers;
        SlotState state = SlotState::Empty;
        std::string unit;
        ImpressionInfo impression;   // of the ad shown last, filled in place
    };
    // What a posted callback does. The usual ones name their slot only; a refused show keeps
    // the unit it was asked for in `call` (its one allocation, off the usual path).
    enum class Call : std::uint8_t { None, Initialized, Loaded, NoFill, Offline, Displayed, Hidden, Other };
    struct Pending {
        double due = 0.0;                 // < 0: at the next dispatch
        Call kind = Call::None;
        Slot* slot = nullptr;
        std::function<void()> call;       // Call::Other
    };

    void Load(Slot& slot, const std::string& unit);
    bool IsReady(const Slot& slot, const std::string& unit) const;
    void Show(Slot& slot, const std::string& unit, const std::string& placement);
    void Post(double delay, Call kind, Slot* slot, std::function<void()> call = {});
    void Run(Pending& pending);
    void FillImpression(Slot& slot, const std::string& placement);
    void FillSettledFields(Slot& slot) const;

    LocalMediationSettings m_settings;
    std::mt19937 m_random;
    IAdSurface* m_surface = nullptr;
    std::function<void()> m_onInitialized;
    bool m_hasKey = false;
    bool m_initializing = false;
    bool m_initialized = false;
    bool m_doNotSell = false;
    std::vector<std::string> m_dataProcessingOptions;
    Slot m_interstitial{"INTER"};
    Slot m_rewarded{"REWARDED"};
    double m_now = 0.0;
    std::vector<Pending> m_pending;
    std::vector<Pending> m_dispatching;   // reused: the due calls of one dispatch
};

// The mediation in use: the local layer unless a platform build (or a test) replaced it.
struct AdMediation : AdServiceSlot<IAdMediation, LocalAdMediation> {
    // Start-up overrides of the authored local settings (--ads-fail-rate, --ads-load-seconds).
    struct Overrides {
        std::optional<double> failRate;
        std::optional<double> loadSeconds;
    };
    static void SetOverrides(const Overrides& overrides);
    static const Overrides& GetOverrides();
    // The authored settings with the overrides applied.
    static LocalMediationSettings WithOverrides(LocalMediationSettings settings);
};

} // namespace Engine::Ads
