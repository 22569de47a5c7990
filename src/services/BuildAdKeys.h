#pragma once
// The build's ad SDK keys and unit ids, generated at configure time from the keys file
// (cmake/AdKeys.cmake). Read them through Keys; never log, trace or save them.
#include <string_view>

namespace Services::BuildAdKeys {

std::string_view MediationSdkKey();
std::string_view InterstitialUnitIdAndroid();
std::string_view InterstitialUnitIdIos();
std::string_view RewardedUnitIdAndroid();
std::string_view RewardedUnitIdIos();
std::string_view AttributionApiKey();
std::string_view RevenueAppIdAndroid();
std::string_view RevenueAppIdIos();
std::string_view RevenueAppKey();

} // namespace Services::BuildAdKeys
