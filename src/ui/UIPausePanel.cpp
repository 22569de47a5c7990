/*
 * Freezes and restores a match around the pause and settings panels. Button clicks, the pause
 * button and loss of focus all end in the same few methods of the control. Pause saves the time
 * scale and the state of the player's input before changing them, and Resume puts both back, so
 * the two must stay paired; m_paused guards that pairing.
 */
#include "src/ui/UIPausePanel.h"

#include "src/character/PlayerCharacter.h"
#include "src/character/input/PlayerInput.h"
#include "src/game/GameManager.h"
#include "src/ui/PlayerSettings.h"

#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"

namespace UI {

namespace {

Controller::Character::PlayerInput* LocalPlayerInput()
{
    Controller::Character::PlayerCharacter* player = Controller::Character::PlayerCharacter::Local();
    return player ? player->GetComponent<Controller::Character::PlayerInput>() : nullptr;
}

} // namespace

void UIPausePanel::OnCreate()
{
    UIBaseWindow::OnCreate();
    Hide(false);
}

void UIPauseControl::OnCreate()
{
    Singleton::OnCreate();
    if (UIPausePanel* panel = m_PausePanel.Get()) {
        Wire(panel->m_ResumeButton.Get(), &UIPauseControl::Resume);
        Wire(panel->m_SettingsButton.Get(), &UIPauseControl::OpenSettings);
        Wire(panel->m_ExitButton.Get(), &UIPauseControl::ExitToMenu);
    }
    if (UISettingsPanel* panel = m_SettingsPanel.Get()) {
        Wire(panel->m_BackButton.Get(), &UIPauseControl::CloseSettings);
    }
}

void UIPauseControl::OnStart()
{
    PlayerSettings::ApplyAll();   // the stored look and sound settings, from the first frame
}

void UIPauseControl::OnDestroy()
{
    // Buttons can be gone before the control, so each is looked up again before its listener is
    // removed.
    for (Wiring& w : m_wiring) {
        if (Engine::Button* button = w.button.Get()) button->OnClick().Remove(w.id);
    }
    m_wiring.clear();
    // Time scale is global: destroyed during a pause, the control would otherwise leave the game
    // frozen.
    if (m_paused) Engine::Time::SetTimeScale(m_scaleBefore);
    Singleton::OnDestroy();
}

// The listener holds a handle, not the bare pointer, so a click after the control is gone does
// nothing. The id is kept for removal in OnDestroy.
void UIPauseControl::Wire(Engine::Button* button, void (UIPauseControl::*action)())
{
    if (!button) return;
    const Engine::Ref<UIPauseControl> self(this);
    const Engine::ListenerId id = button->OnClick().Add([self, action] {
        if (UIPauseControl* control = self.Get()) (control->*action)();
    });
    m_wiring.push_back({Engine::Ref<Engine::Button>(button), id});
}

bool UIPauseControl::CanPause() const
{
    const Engine::SceneObject* match = m_GameUI.Get();
    if (!match || !match->IsActiveInHierarchy()) return false;
    const UIWindowManager* windows = UIWindowManager::Instance();
    // A current window that is no longer open does not block pausing.
    const UIBaseWindow* open = windows ? windows->CurrentWindow() : nullptr;
    return !(open && open->IsOpened());
}

void UIPauseControl::Pause()
{
    // A second Pause must not get past this: it would save the scale 0 set by the first, and
    // Resume would then leave time stopped.
    if (m_paused || !CanPause()) return;
    m_paused = true;
    m_scaleBefore = Engine::Time::TimeScale();
    Engine::Time::SetTimeScale(0.0f);
    // Keys pressed on the panel must not start a jump or a reload that plays out on resume.
    if (Controller::Character::PlayerInput* input = LocalPlayerInput()) {
        m_inputWasPaused = input->IsPaused();
        input->SetPaused(true);
    }
    if (UIPausePanel* panel = m_PausePanel.Get()) panel->Show(false);
}

void UIPauseControl::Resume()
{
    if (!m_paused) return;
    m_paused = false;
    Engine::Time::SetTimeScale(m_scaleBefore);
    if (Controller::Character::PlayerInput* input = LocalPlayerInput()) input->SetPaused(m_inputWasPaused);
    if (UIPausePanel* panel = m_PausePanel.Get(); panel && panel->IsOpened()) panel->Hide(false);
    // The pause button also works while the settings are open, so either panel may be the one to
    // close.
    if (UISettingsPanel* panel = m_SettingsPanel.Get(); panel && panel->IsOpened()) panel->Hide(false);
}

void UIPauseControl::ExitToMenu()
{
    // Time and input are restored first, so the match ends at its normal scale. Not paused, this
    // does nothing.
    Resume();
    Game::GameManager* manager = Game::GameManager::Instance();
    if (manager && manager->CurrentMatch()) {
        // Stopped before the game ends, so that no routine still waiting on the manager carries on
        // with the ended match.
        Engine::StopAllRoutines(*manager);
        manager->EndGame();
    }
}

void UIPauseControl::OpenSettings()
{
    if (UISettingsPanel* panel = m_SettingsPanel.Get()) panel->Show(false);   // hides the pause panel
}

void UIPauseControl::CloseSettings()
{
    if (UISettingsPanel* panel = m_SettingsPanel.Get()) panel->Hide(false);
    // Opened from the menu there is no pause to return to, and the settings just close.
    if (m_paused) {
        if (UIPausePanel* panel = m_PausePanel.Get()) panel->Show(false);
    }
}

void UIPauseControl::OnUpdate()
{
    const Engine::Input* input = Engine::Input::Current();
    if (!input || m_PauseButton.empty()) return;
    // One button toggles both ways, so this relies on updates still arriving at time scale 0. An
    // empty button name turns it off.
    if (input->GetButtonDown(m_PauseButton) || input->Touch().GetButtonDown(m_PauseButton)) {
        if (m_paused) {
            Resume();
        } else {
            Pause();
        }
    }
}

void UIPauseControl::OnFocusChanged(bool focused)
{
    // Regaining focus does not resume; the player has to do that. In the menu CanPause refuses.
    if (!focused) Pause();
}

void UISettingsButton::OnClick()
{
    if (UIPauseControl* control = UIPauseControl::Instance()) control->OpenSettings();
}

void UIQuitButton::OnCreate()
{
    UIButtonBehaviour::OnCreate();
    if constexpr (!Engine::Device::IsDesktop()) GetSceneObject().SetActive(false);
}

void UIQuitButton::OnClick()
{
    Engine::Device::RequestQuit();
}

} // namespace UI
