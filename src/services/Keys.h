#pragma once
// Keys: the build's configuration holder for the ad SDKs. The values are build settings (see
// cmake/AdKeys.cmake), read here as static strings; the per-platform entries answer with the
// running platform's value (this tree builds the Android flavour). A second Keys in the loaded
// scenes destroys its own object; the first is kept across scene loads.
//
// None of these is ever written to the log, the trace or the state file.
#include "engine/core/Component.h"

#include <string>

namespace Services {

class Keys final : public Engine::Component {
public:
    static const std::string& MediationSdkKey();
    static const std::string& InterstitialUnitId();
    static const std::string& RewardedUnitId();      // not configured: empty
    static const std::string& AttributionApiKey();
    static const std::string& RevenueAppId();
    static const std::string& RevenueAppKey();

    static Keys* Instance();

    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace Services
