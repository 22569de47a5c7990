/*
 * Wires two menu buttons to a store page and a share action, and puts a random number beside each.
 * A share is a routine guarded by isProcessing: ShareText starts it, and ShareTextInAndroid raises
 * the flag, hands over the text and waits for isFocus, which OnFocusChanged keeps current. Click
 * listeners are added in OnStart and removed in OnDestroy by their stored ids.
 */
#include "src/ui/ShareHeart.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/Share.h"

#include <random>

namespace UI {

namespace {

// The counters are decoration: their draws stay off the game's seeded generator.
int DrawCounter(int low, int high)
{
    // Seeded once, on the first draw; later draws continue the same sequence. Both bounds are
    // included in the range.
    static std::minstd_rand generator(std::random_device{}());
    return std::uniform_int_distribution<int>(low, high)(generator);
}

void SetCount(const Engine::Ref<Engine::Text>& text, int value)
{
    if (Engine::Text* t = text.Get()) t->SetText(std::to_string(value));
}

} // namespace

std::string ShareHeart::StoreLink()
{
    return "https://play.google.com/store/apps/details?id=" + std::string(Engine::Device::ApplicationId());
}

void ShareHeart::OnCreate()
{
    // The application has focus unless the device said otherwise (a panel made while the share
    // sheet is up starts without it).
    isFocus = Engine::Device::HasFocus();
    if (Engine::SceneObject* toast = m_Toast.Get()) {
        toast->SetActive(false);
    }
}

void ShareHeart::OnStart()
{
    if (Engine::Button* heart = heartButton.Get()) {
        m_heartListener = heart->OnClick().Add([this] { RateMarket(); });
    }
    if (Engine::Button* share = shareButton.Get()) {
        m_shareListener = share->OnClick().Add([this] { ShareText(); });
    }
    m_heartCount = DrawCounter(1000, 1999);
    m_shareCount = DrawCounter(500, 999);
    SetCount(heart_Count, m_heartCount);
    SetCount(share_Count, m_shareCount);
}

void ShareHeart::OnDestroy()
{
    // An id of 0 means that OnStart added no listener, so there is nothing to remove.
    if (Engine::Button* heart = heartButton.Get(); heart && m_heartListener != 0) heart->OnClick().Remove(m_heartListener);
    if (Engine::Button* share = shareButton.Get(); share && m_shareListener != 0) share->OnClick().Remove(m_shareListener);
}

void ShareHeart::OnFocusChanged(bool focused)
{
    isFocus = focused;
}

void ShareHeart::RateMarket()
{
    const std::string link = StoreLink();
    Engine::Log::Info("{}", link);
    Engine::Device::OpenUrl(link);
}

void ShareHeart::ShareText()
{
    if (!isProcessing) {
        Engine::StartRoutine(*this, ShareTextInAndroid());
    }
}

Engine::Routine ShareHeart::ShareTextInAndroid()
{
    isProcessing = true;
    // In the authoring environment nothing is sent, but the flag still goes up and comes down
    // again below.
    if (!Engine::Device::IsAuthoringEnvironment()) {
        Engine::Share::ShareText({share_subject, share_msg + StoreLink(), "Share your high score"});
#if !defined(__ANDROID__)
        if (m_Toast.Get()) {
            Engine::StartRoutine(*this, ShowToast());
        }
#endif
    }
    // The condition reads the member itself, so a change made by OnFocusChanged ends the wait.
    // Where sharing takes no focus away it already holds.
    co_await Engine::WaitUntil([this] { return isFocus; });
    isProcessing = false;
}

Engine::Routine ShareHeart::ShowToast()
{
    m_Toast.Get()->SetActive(true);
    // Unscaled time lets the toast run out even while game time is paused or slowed.
    co_await Engine::WaitUnscaledSeconds{m_ToastSeconds};
    // Fetched again because the toast object may have been destroyed during the wait.
    if (Engine::SceneObject* toast = m_Toast.Get()) {
        toast->SetActive(false);
    }
}

} // namespace UI
