/*
 * Gives each settings row its two buttons, one stepping its setting by -1 and one by +1, through
 * click listeners whose ids the row keeps so that OnDestroy can take them off again.
 */
#include "src/ui/UISettingsPanel.h"

namespace UI {

namespace {

Engine::ListenerId ListenTo(Engine::Button* button, Engine::Ref<UISettingRow> row, int direction)
{
    // 0 stands for "no listener", so StopListening has nothing to remove for a button that was not
    // set.
    if (!button) return 0;
    return button->OnClick().Add([row, direction] {
        if (UISettingRow* r = row.Get()) r->Step(direction);
    });
}

void StopListening(Engine::Button* button, Engine::ListenerId& id)
{
    if (button && id != 0) button->OnClick().Remove(id);
    id = 0;
}

} // namespace

void UISettingRow::OnCreate()
{
    const Engine::Ref<UISettingRow> self(this);
    m_lessId = ListenTo(m_LessButton.Get(), self, -1);
    m_moreId = ListenTo(m_MoreButton.Get(), self, +1);
}

void UISettingRow::OnDestroy()
{
    StopListening(m_LessButton.Get(), m_lessId);
    StopListening(m_MoreButton.Get(), m_moreId);
}

void UISettingRow::Step(int direction)
{
    PlayerSettings::Step(m_Setting, direction);
    Refresh();
}

void UISettingRow::Refresh()
{
    if (Engine::Text* text = m_ValueText.Get()) text->SetText(PlayerSettings::Format(m_Setting));
}

void UISettingsPanel::OnCreate()
{
    UIBaseWindow::OnCreate();
    Hide(false);
}

} // namespace UI
