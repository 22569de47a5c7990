/*
 * Turns the authored ad values into the settings of the local mediation layer and checks their
 * ranges. The two steps are independent: ToSettings copies values as they are, and Validate only
 * reports problems without correcting them.
 */
#include "src/services/AdMediationData.h"

#include <fmt/format.h>

namespace Services {

Engine::Ads::LocalMediationSettings AdMediationData::ToSettings() const
{
    Engine::Ads::LocalMediationSettings s;
    s.initializeSeconds = m_InitializeSeconds;
    s.loadSeconds = m_LoadSeconds;
    s.failRate = m_FailRate;
    s.revenueMinUsd = m_RevenueMinUsd;
    s.revenueMaxUsd = m_RevenueMaxUsd;
    s.networkName = m_NetworkName;
    s.countryCode = m_CountryCode;
    // A negative seed wraps around: -1 becomes 4294967295.
    s.seed = static_cast<std::uint32_t>(m_Seed);
    s.additionalConsent = m_AdditionalConsent;
    return s;
}

void AdMediationData::Validate(std::vector<std::string>& problems) const
{
    // Written as a negated range so that NaN, which fails every comparison, is reported too.
    if (!(m_FailRate >= 0.0f && m_FailRate <= 1.0f)) {
        problems.push_back(fmt::format("m_FailRate: {} is not a share between 0 and 1", m_FailRate));
    }
    if (!(m_LoadSeconds >= 0.0f) || !(m_InitializeSeconds >= 0.0f)) {
        problems.push_back("m_LoadSeconds, m_InitializeSeconds: times cannot be negative");
    }
    if (!(m_RevenueMinUsd >= 0.0f && m_RevenueMinUsd <= m_RevenueMaxUsd)) {
        problems.push_back("m_RevenueMinUsd: must be at least 0 and at most m_RevenueMaxUsd");
    }
}

} // namespace Services
