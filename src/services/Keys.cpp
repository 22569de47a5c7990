/*
 * Hands out the ad SDK settings through static getters and keeps one Keys component registered as
 * the instance. Each getter builds its string from BuildAdKeys on the first call and stores it in
 * a function-local static, so the returned reference stays valid while the program runs. The
 * getters work without an instance.
 */
#include "src/services/Keys.h"

#include "src/services/BuildAdKeys.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Services {

namespace {

Engine::Ref<Keys> g_instance;

#if defined(__APPLE__)
// Chosen at compile time, yet both arms of the conditionals below are compiled, so BuildAdKeys
// must declare both platforms' functions.
constexpr bool IsIos = true;
#else
constexpr bool IsIos = false;
#endif

} // namespace

const std::string& Keys::MediationSdkKey()
{
    static const std::string value(BuildAdKeys::MediationSdkKey());
    return value;
}

const std::string& Keys::InterstitialUnitId()
{
    static const std::string value(IsIos ? BuildAdKeys::InterstitialUnitIdIos() : BuildAdKeys::InterstitialUnitIdAndroid());
    return value;
}

const std::string& Keys::RewardedUnitId()
{
    static const std::string value(IsIos ? BuildAdKeys::RewardedUnitIdIos() : BuildAdKeys::RewardedUnitIdAndroid());
    return value;
}

const std::string& Keys::AttributionApiKey()
{
    static const std::string value(BuildAdKeys::AttributionApiKey());
    return value;
}

const std::string& Keys::RevenueAppId()
{
    static const std::string value(IsIos ? BuildAdKeys::RevenueAppIdIos() : BuildAdKeys::RevenueAppIdAndroid());
    return value;
}

const std::string& Keys::RevenueAppKey()
{
    static const std::string value(BuildAdKeys::RevenueAppKey());
    return value;
}

Keys* Keys::Instance()
{
    return g_instance.Get();
}

void Keys::OnCreate()
{
    if (Keys* existing = g_instance.Get(); existing && existing != this) {
        Engine::World::Current().Destroy(GetSceneObject());
        return;
    }
    g_instance = this;
    Engine::World::Current().KeepAcrossSceneLoads(GetSceneObject());
}

void Keys::OnDestroy()
{
    // The destruction of a duplicate must leave the first one registered.
    if (g_instance.Get() == this) {
        g_instance = {};
    }
}

} // namespace Services
