#include "engine/platform/AdMediation.h"

#include "engine/platform/Device.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>

namespace Engine::Ads {

namespace {

// Error codes of the phone SDK, so that handlers written against it read the same.
constexpr int NoFill = 204;
constexpr int NotReady = -5601;
constexpr int NoSurface = -5602;
constexpr int NoNetwork = -1009;

double Clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

const AdError NoFillError{NoFill, "No fill"};
const AdError NoNetworkError{NoNetwork, "No network connection"};

// A placement is a short label ("version 1.2.3"); one of up to this length is set in place.
constexpr std::size_t PlacementRoom = 64;
// More callbacks than this waiting at once grow the list (a load, a show and its close are three).
constexpr std::size_t PendingRoom = 16;

} // namespace

LocalAdMediation::Slot::Slot(const char* adFormat) : format(adFormat)
{
    impression.placement.reserve(PlacementRoom);
}

LocalAdMediation::LocalAdMediation(LocalMediationSettings settings)
{
    m_pending.reserve(PendingRoom);
    m_dispatching.reserve(PendingRoom);
    Configure(settings);
}

void LocalAdMediation::Configure(const LocalMediationSettings& settings)
{
    m_settings = settings;
    m_settings.failRate = Clamp01(settings.failRate);
    m_settings.loadSeconds = std::isfinite(settings.loadSeconds) ? std::max(0.0, settings.loadSeconds) : 0.0;
    m_settings.initializeSeconds = std::isfinite(settings.initializeSeconds) ? std::max(0.0, settings.initializeSeconds) : 0.0;
    m_random.seed(settings.seed);
    FillSettledFields(m_interstitial);
    FillSettledFields(m_rewarded);
}

// The fields of an impression that only the settings and the format decide.
void LocalAdMediation::FillSettledFields(Slot& slot) const
{
    ImpressionInfo& info = slot.impression;
    info.networkName = m_settings.networkName;
    info.adFormat = slot.format;
    info.networkPlacement.assign("house_").append(slot.format);
    info.countryCode = m_settings.countryCode;
    info.revenuePrecision = "estimated";
}

void LocalAdMediation::SetSdkInitializedHandler(std::function<void()> handler)
{
    m_onInitialized = std::move(handler);
}

void LocalAdMediation::SetSdkKey(const std::string& key)
{
    // The key only has to be there; it is never kept in a form that could be printed.
    m_hasKey = !key.empty();
}

void LocalAdMediation::InitializeSdk()
{
    if (m_initializing || m_initialized) {
        return;
    }
    if (!m_hasKey) {
        Log::Error("The ad mediation SDK was started without an SDK key");
        return;
    }
    m_initializing = true;
    Post(m_settings.initializeSeconds, Call::Initialized, nullptr);
}

bool LocalAdMediation::HasAdditionalConsent(int adTechProviderId) const
{
    return adTechProviderId == 89 && m_settings.additionalConsent;
}

void LocalAdMediation::SetDataProcessingOptions(std::vector<std::string> options, int, int)
{
    m_dataProcessingOptions = std::move(options);
}

void LocalAdMediation::Load(Slot& slot, const std::string& unit)
{
    if (!m_initialized || slot.state == SlotState::Loading || slot.state == SlotState::Showing) {
        return;   // as the SDK: a load while one runs or before start-up is ignored
    }
    slot.state = SlotState::Loading;
    slot.unit = unit;
    slot.impression.adUnitId = unit;
    // Without a connection nothing can fill the slot; the draw is made anyway, so that going
    // offline does not shift the outcome of later loads.
    const bool noFill = std::uniform_real_distribution<double>(0.0, 1.0)(m_random) < m_settings.failRate;
    const bool offline = Device::GetInternetReachability() == Device::Reachability::NotReachable;
    Post(m_settings.loadSeconds, offline ? Call::Offline : noFill ? Call::NoFill : Call::Loaded, &slot);
}

bool LocalAdMediation::IsReady(const Slot& slot, const std::string& unit) const
{
    return slot.state == SlotState::Ready && slot.unit == unit;
}

void LocalAdMediation::ShowInterstitial(const std::string& unit, const std::string& placement)
{
    Show(m_interstitial, unit, placement);
}

void LocalAdMediation::ShowRewardedAd(const std::string& unit)
{
    Show(m_rewarded, unit, {});
}

void LocalAdMediation::Show(Slot& slot, const std::string& unit, const std::string& placement)
{
    if (!IsReady(slot, unit) || !m_surface || m_surface->IsPresenting()) {
        const AdError error = !IsReady(slot, unit) ? AdError{NotReady, "Ad not ready"} : AdError{NoSurface, "Cannot present the ad"};
        Post(-1.0, Call::Other, &slot, [&slot, unit, error] {
            if (slot.handlers.displayFailed) slot.handlers.displayFailed(unit, error);
        });
        return;
    }
    slot.state = SlotState::Showing;
    FillImpression(slot, placement);
    m_surface->Present(slot.impression, [this, &slot] { Post(-1.0, Call::Hidden, &slot); });
    Post(-1.0, Call::Displayed, &slot);
}

void LocalAdMediation::FillImpression(Slot& slot, const std::string& placement)
{
    ImpressionInfo& info = slot.impression;
    info.placement = placement;
    const double low = std::min(m_settings.revenueMinUsd, m_settings.revenueMaxUsd);
    const double high = std::max(m_settings.revenueMinUsd, m_settings.revenueMaxUsd);
    info.revenueUsd = std::uniform_real_distribution<double>(low, high)(m_random);
}

void LocalAdMediation::Post(double delay, Call kind, Slot* slot, std::function<void()> call)
{
    m_pending.push_back({delay < 0.0 ? -1.0 : m_now + delay, kind, slot, std::move(call)});
}

void LocalAdMediation::Run(Pending& pending)
{
    Slot* slot = pending.slot;
    switch (pending.kind) {
    case Call::Initialized:
        m_initializing = false;
        m_initialized = true;
        if (m_onInitialized) m_onInitialized();
        break;
    case Call::Loaded:
        slot->state = SlotState::Ready;
        if (slot->handlers.loaded) slot->handlers.loaded(slot->unit);
        break;
    case Call::NoFill:
    case Call::Offline:
        slot->state = SlotState::Empty;
        if (slot->handlers.loadFailed) slot->handlers.loadFailed(slot->unit, pending.kind == Call::Offline ? NoNetworkError : NoFillError);
        break;
    case Call::Displayed:
        if (slot->handlers.displayed) slot->handlers.displayed(slot->unit);
        if (slot->handlers.revenuePaid) slot->handlers.revenuePaid(slot->unit, slot->impression);
        break;
    case Call::Hidden:
        slot->state = SlotState::Empty;
        if (slot->handlers.hidden) slot->handlers.hidden(slot->unit);
        break;
    case Call::Other:
        pending.call();
        break;
    case Call::None: break;
    }
}

void LocalAdMediation::DispatchCallbacks(double now)
{
    m_now = now;
    // Due calls leave the list first: a callback may post more (they wait for the next dispatch).
    m_dispatching.clear();
    for (Pending& p : m_pending) {
        if (p.due <= now) {
            m_dispatching.push_back(std::move(p));
            p.kind = Call::None;
        }
    }
    std::erase_if(m_pending, [](const Pending& p) { return p.kind == Call::None; });
    for (Pending& p : m_dispatching) {
        Run(p);
    }
    m_dispatching.clear();
}

namespace {
AdMediation::Overrides g_overrides;
} // namespace

void AdMediation::SetOverrides(const Overrides& overrides)
{
    g_overrides = overrides;
}

const AdMediation::Overrides& AdMediation::GetOverrides()
{
    return g_overrides;
}

LocalMediationSettings AdMediation::WithOverrides(LocalMediationSettings settings)
{
    if (g_overrides.failRate) settings.failRate = *g_overrides.failRate;
    if (g_overrides.loadSeconds) settings.loadSeconds = *g_overrides.loadSeconds;
    return settings;
}

} // namespace Engine::Ads
