#pragma once
// HouseAdWindow: the full-screen window on which the local ad layer shows an interstitial (a
// house ad for Fivefold). It covers the whole screen on the top canvas, so it takes every
// pointer and touch until it is closed; its close button appears after m_CloseDelay seconds of
// unscaled time (the label counts them down). Closing reports "hidden" to the ad layer.
//
// Headless runs have nobody to click: the window closes itself when the close button would
// appear, so a batch run is never held by an ad.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/platform/AdMediation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <functional>

namespace Services {

class HouseAdWindow final : public Engine::Component, public Engine::Ads::IAdSurface {
public:
    Engine::Ref<Engine::SceneObject> m_Panel;
    Engine::Ref<Engine::Button> m_CloseButton;
    Engine::Ref<Engine::Text> m_CloseLabel;   // optional: "Close in 3"
    float m_CloseDelay = 5.0f;

    // IAdSurface
    void Present(const Engine::Ads::ImpressionInfo& ad, std::function<void()> closed) override;
    bool IsPresenting() const override { return m_presenting; }

    bool IsCloseButtonShown() const;
    void Close();

    void OnCreate() override;
    void OnDestroy() override;

private:
    Engine::Routine OfferClose();

    bool m_presenting = false;
    std::function<void()> m_closed;
    Engine::RoutineHandle m_offerClose;
    Engine::ListenerId m_closeListener = 0;
};

} // namespace Services
