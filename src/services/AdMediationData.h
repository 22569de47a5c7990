#pragma once
// AdMediationData ("Ads/Mediation"): how the local ad layers behave, the stand-ins for the
// phone's SDKs. The command line may override the fail rate and the load time.
//
//   {"type": "AdMediationData", "m_LoadSeconds": 1.5, "m_FailRate": 0.1, ...}
#include "engine/data/DataAsset.h"
#include "engine/platform/AdMediation.h"

#include <string>
#include <vector>

namespace Services {

class AdMediationData : public Engine::DataAsset {
public:
    static constexpr const char* AssetPath = "Ads/Mediation";

    float m_InitializeSeconds = 0.25f;
    float m_LoadSeconds = 1.5f;
    float m_FailRate = 0.1f;
    float m_RevenueMinUsd = 0.002f;
    float m_RevenueMaxUsd = 0.02f;
    std::string m_NetworkName = "Fivefold House Ads";
    std::string m_CountryCode = "US";
    int m_Seed = 1;
    bool m_AdditionalConsent = false;
    // The name the revenue SDK knows the attribution SDK by, carried by every revenue record.
    std::string m_AttributionPlatformName = "Fivefold Attribution";

    Engine::Ads::LocalMediationSettings ToSettings() const;
    void Validate(std::vector<std::string>& problems) const;
};

} // namespace Services
