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

} // namespace

LocalAdMediation::LocalAdMediation(LocalMediationSettings settings)
{
    Configure(settings);
}

void LocalAdMediation::Configure(const LocalMediationSettings& settings)
{
    m_settings = settings;
    m_settings.failRate = Clamp01(settings.failRate);
    m_settings.loadSeconds = std::isfinite(settings.loadSeconds) ? std::max(0.0, settings.loadSeconds) : 0.0;
    m_settings.initializeSeconds = std::isfinite(settings.initializeSeconds) ? std::max(0.0, settings.initializeSeconds) : 0.0;
    m_random.seed(settings.seed);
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
    Post(m_settings.initializeSeconds, [this] {
        m_initializing = false;
        m_initialized = true;
        if (m_onInitialized) m_onInitialized();
    });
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
    // Without a connection nothing can fill the slot; the draw is made anyway, so that going
    // offline does not shift the outcome of later loads.
    const bool noFill = std::uniform_real_distribution<double>(0.0, 1.0)(m_random) < m_settings.failRate;
    const bool offline = Device::GetInternetReachability() == Device::Reachability::NotReachable;
    Post(m_settings.loadSeconds, [this, &slot, unit, noFill, offline] {
        if (noFill || offline) {
            slot.state = SlotState::Empty;
            const AdError error = offline ? AdError{NoNetwork, "No network connection"} : AdError{NoFill, "No fill"};
            if (slot.handlers.loadFailed) slot.handlers.loadFailed(unit, error);
        } else {
            slot.state = SlotState::Ready;
            if (slot.handlers.loaded) slot.handlers.loaded(unit);
        }
    });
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
        Post(-1.0, [&slot, unit, error] {
            if (slot.handlers.displayFailed) slot.handlers.displayFailed(unit, error);
        });
        return;
    }
    slot.state = SlotState::Showing;
    const ImpressionInfo impression = MakeImpression(slot, placement);
    m_surface->Present(impression, [this, &slot, unit] {
        Post(-1.0, [&slot, unit] {
            slot.state = SlotState::Empty;
            if (slot.handlers.hidden) slot.handlers.hidden(unit);
        });
    });
    Post(-1.0, [&slot, unit, impression] {
        if (slot.handlers.displayed) slot.handlers.displayed(unit);
        if (slot.handlers.revenuePaid) slot.handlers.revenuePaid(unit, impression);
    });
}

ImpressionInfo LocalAdMediation::MakeImpression(const Slot& slot, const std::string& placement)
{
    ImpressionInfo info;
    info.networkName = m_settings.networkName;
    info.adUnitId = slot.unit;
    info.adFormat = slot.format;
    info.placement = placement;
    info.networkPlacement = std::string("house_") + slot.format;
    info.countryCode = m_settings.countryCode;
    const double low = std::min(m_settings.revenueMinUsd, m_settings.revenueMaxUsd);
    const double high = std::max(m_settings.revenueMinUsd, m_settings.revenueMaxUsd);
    info.revenueUsd = std::uniform_real_distribution<double>(low, high)(m_random);
    info.revenuePrecision = "estimated";
    return info;
}

void LocalAdMediation::Post(double delay, std::function<void()> call)
{
    m_pending.push_back({delay < 0.0 ? -1.0 : m_now + delay, std::move(call)});
}

void LocalAdMediation::DispatchCallbacks(double now)
{
    m_now = now;
    // Due calls leave the list first: a callback may post more (they wait for the next dispatch).
    m_dispatching.clear();
    for (Pending& p : m_pending) {
        if (p.due <= now) {
            m_dispatching.push_back(std::move(p));
            p.call = nullptr;
        }
    }
    std::erase_if(m_pending, [](const Pending& p) { return !p.call; });
    for (Pending& p : m_dispatching) {
        p.call();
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
