#pragma once
// LoadScreen: covers the screen while a map loads. It starts hidden, centred in its parent.
//
//   UIManager::Instance()->LoadScreen()->ShowOrHide(true);   // progress back to 0
//   loadScreen->SetProgress(0.5f);                           // a bar, when one is authored
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"

namespace UI {

class LoadScreen : public Engine::Component {
public:
    Engine::Ref<Engine::Image> m_ProgressBar;   // optional; a filled image

    bool IsShown() const;
    // Shows or hides the screen; either way the progress starts again at 0.
    void ShowOrHide(bool isShow);
    // The bar's fill amount, 0..1 (nothing without a bar).
    void SetProgress(float progress);

    void OnCreate() override;
};

} // namespace UI
