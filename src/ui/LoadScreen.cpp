/*
 * Toggles the active flag of its own scene object, which doubles as the record of whether the
 * screen is shown, and drives an optional fill bar.
 */
#include "src/ui/LoadScreen.h"

#include "src/ui/UiHelpers.h"

#include "engine/core/SceneObject.h"

namespace UI {

void LoadScreen::OnCreate()
{
    CenterInParent(*this);
    ShowOrHide(false);
}

bool LoadScreen::IsShown() const
{
    return GetSceneObject().IsActiveSelf();
}

void LoadScreen::ShowOrHide(bool isShow)
{
    GetSceneObject().SetActive(isShow);
    SetProgress(0.0f);
}

void LoadScreen::SetProgress(float progress)
{
    if (Engine::Image* bar = m_ProgressBar.Get()) {
        bar->SetFillAmount(progress);
    }
}

} // namespace UI
