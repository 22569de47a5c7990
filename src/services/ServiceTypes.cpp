/*
 * Describes the services' data asset and components to the type registry it is given, pairing a
 * text name with each type and with its authored members. The names are literals, separate from
 * the member pointers beside them, so renaming a member in its class leaves its text name
 * unchanged.
 */
#include "src/services/ServiceTypes.h"

#include "src/services/AdMediationData.h"
#include "src/services/AudioManager.h"
#include "src/services/FPSCounter.h"
#include "src/services/HouseAdWindow.h"
#include "src/services/Keys.h"
#include "src/services/MonetizationManager.h"

#include "engine/data/TypeRegistry.h"

namespace Services {

void RegisterServiceTypes(Engine::TypeRegistry& r)
{
    // MonetizationManager::OnStart turns this asset into the local ad layer's settings and copies
    // m_AttributionPlatformName for its revenue reports.
    r.Asset<AdMediationData>("AdMediationData")
        .Check<&AdMediationData::Validate>()
        .Field("m_InitializeSeconds", &AdMediationData::m_InitializeSeconds)
        .Field("m_LoadSeconds", &AdMediationData::m_LoadSeconds)
        .Field("m_FailRate", &AdMediationData::m_FailRate)
        .Field("m_RevenueMinUsd", &AdMediationData::m_RevenueMinUsd)
        .Field("m_RevenueMaxUsd", &AdMediationData::m_RevenueMaxUsd)
        .Field("m_NetworkName", &AdMediationData::m_NetworkName)
        .Field("m_CountryCode", &AdMediationData::m_CountryCode)
        .Field("m_Seed", &AdMediationData::m_Seed)
        .Field("m_AdditionalConsent", &AdMediationData::m_AdditionalConsent)
        .Field("m_AttributionPlatformName", &AdMediationData::m_AttributionPlatformName);
    r.Component<Keys>("Keys");
    // Run-time state such as isGameLaunched, the retry counts and the routine handle is left out.
    r.Component<MonetizationManager>("MonetizationManager")
        .Field("m_MediationData", &MonetizationManager::m_MediationData)
        .Field("_contentTimer", &MonetizationManager::_contentTimer)
        .Field("_textTimer", &MonetizationManager::_textTimer)
        .Field("_progressTimer", &MonetizationManager::_progressTimer)
        .Field("_timeAds", &MonetizationManager::_timeAds)
        .Field("_panelNoConnectionPopUp", &MonetizationManager::_panelNoConnectionPopUp)
        .Field("FirstButton", &MonetizationManager::FirstButton);
    r.Component<AudioManager>("AudioManager");
    // Has no fields to list: decayVal is a compile-time constant and both sums start at 0.
    r.Component<FPSCounter>("FPSCounter");
    // m_CloseDelay is read when a countdown starts, so a change made during one applies to the
    // next ad.
    r.Component<HouseAdWindow>("HouseAdWindow")
        .Field("m_Panel", &HouseAdWindow::m_Panel)
        .Field("m_CloseButton", &HouseAdWindow::m_CloseButton)
        .Field("m_CloseLabel", &HouseAdWindow::m_CloseLabel)
        .Field("m_CloseDelay", &HouseAdWindow::m_CloseDelay);
}

} // namespace Services
