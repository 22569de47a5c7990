/*
 * Offers itself as the local ad layer's surface; each Present shows the panel and runs a countdown
 * routine that finally reveals the close button. Close, called by the button or the routine, hides
 * the panel and runs the callback given to Present. m_presenting guards that step: whichever of
 * Close and OnDestroy comes first clears it, so the callback does not run twice for one ad.
 */
#include "src/services/HouseAdWindow.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"

#include <cmath>

namespace Services {

namespace {

void SetActive(const Engine::Ref<Engine::SceneObject>& object, bool active)
{
    if (Engine::SceneObject* o = object.Get()) o->SetActive(active);
}

void SetButtonShown(const Engine::Ref<Engine::Button>& button, bool shown)
{
    if (Engine::Button* b = button.Get()) b->GetSceneObject().SetActive(shown);
}

} // namespace

void HouseAdWindow::OnCreate()
{
    SetActive(m_Panel, false);
    if (Engine::Button* button = m_CloseButton.Get()) {
        m_closeListener = button->OnClick().Add([this] { Close(); });
    }
    Engine::Ads::LocalAdMediation& local = Engine::Ads::AdMediation::Local();
    // A surface that is already set stays in place, and OnDestroy likewise clears the surface only
    // when it is this window.
    if (!local.Surface()) {
        local.SetSurface(this);
    }
}

void HouseAdWindow::OnDestroy()
{
    if (Engine::Button* button = m_CloseButton.Get(); button && m_closeListener != 0) {
        button->OnClick().Remove(m_closeListener);
    }
    Engine::Ads::LocalAdMediation& local = Engine::Ads::AdMediation::Local();
    if (local.Surface() == this) {
        local.SetSurface(nullptr);
    }
    // An ad that was up when the window went is closed as far as the ad layer knows.
    if (m_presenting) {
        m_presenting = false;
        if (auto closed = std::move(m_closed)) closed();
    }
}

void HouseAdWindow::Present(const Engine::Ads::ImpressionInfo&, std::function<void()> closed)
{
    m_closed = std::move(closed);
    m_presenting = true;
    SetActive(m_Panel, true);
    SetButtonShown(m_CloseButton, false);
    // A countdown left from an earlier ad would reveal the button too early.
    if (m_offerClose.IsRunning()) {
        Engine::StopRoutine(m_offerClose);
    }
    m_offerClose = Engine::StartRoutine(*this, OfferClose());
}

bool HouseAdWindow::IsCloseButtonShown() const
{
    const Engine::Button* button = m_CloseButton.Get();
    return m_presenting && button && button->GetSceneObject().IsActiveInHierarchy();
}

Engine::Routine HouseAdWindow::OfferClose()
{
    float remaining = m_CloseDelay;
    int shownSeconds = -1;
    while (remaining > 0.0f) {
        // Rounding up makes 4.6 s left read as 5, and the label is rewritten only when that number
        // changes.
        const int seconds = static_cast<int>(std::ceil(remaining));
        Engine::Text* label = m_CloseLabel.Get();
        if (label && seconds != shownSeconds) {
            shownSeconds = seconds;
            label->SetText("Close in " + std::to_string(seconds));
        }
        co_await Engine::NextFrame{};
        remaining -= Engine::Time::UnscaledDeltaTime();
    }
    if (Engine::Text* label = m_CloseLabel.Get()) {
        label->SetText("");
    }
    SetButtonShown(m_CloseButton, true);
    // Cleared before Close, which would otherwise stop the routine it is being called from.
    m_offerClose = {};
    if (Engine::Device::IsBatchMode()) {
        Close();
    }
}

void HouseAdWindow::Close()
{
    if (!m_presenting) {
        return;
    }
    m_presenting = false;
    if (m_offerClose.IsRunning()) {
        Engine::StopRoutine(m_offerClose);
    }
    m_offerClose = {};
    SetActive(m_Panel, false);
    // The callback is moved out and called last, so it may call Present again without the new
    // state being overwritten.
    if (auto closed = std::move(m_closed)) {
        closed();
    }
}

} // namespace Services
