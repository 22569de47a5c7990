#pragma once
// The advertising flow's steps, raised on the bus so that a --trace shows them in order with
// the match events. Nobody in the game listens; they are a record.
#include "src/core/Event.h"

#include <string>

namespace Services {

struct AdEvents {
    // "attribution", "mediation", "revenue" as each SDK is started; "mediation ready" when the
    // mediation SDK reports that it is initialised.
    static constexpr Corekit::Event<std::string> OnAdSdkStarted{"OnAdSdkStarted"};
    static constexpr Corekit::Event<> OnInterstitialRequested{"OnInterstitialRequested"};
    // consecutive failures so far
    static constexpr Corekit::Event<int> OnInterstitialLoadStarted{"OnInterstitialLoadStarted"};
    static constexpr Corekit::Event<> OnInterstitialLoaded{"OnInterstitialLoaded"};
    // consecutive failures, seconds of game time until the next load
    static constexpr Corekit::Event<int, float> OnInterstitialLoadFailed{"OnInterstitialLoadFailed"};
    // the placement it was shown with
    static constexpr Corekit::Event<std::string> OnInterstitialShown{"OnInterstitialShown"};
    static constexpr Corekit::Event<> OnInterstitialNotReady{"OnInterstitialNotReady"};
    static constexpr Corekit::Event<> OnInterstitialHidden{"OnInterstitialHidden"};
    // open (true) or closed
    static constexpr Corekit::Event<bool> OnNoConnectionPopup{"OnNoConnectionPopup"};
};

} // namespace Services
