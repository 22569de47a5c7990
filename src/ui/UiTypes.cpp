/*
 * Describes the UI types to the engine's type registry, so that they and their listed members are
 * known by name. A single function does it, type by type: a statement pairs a string with a C++
 * type, then chains Field calls that pair a string with a member pointer. Base links a derived
 * type to its parent. No component is created here; the listed members are what the components'
 * own methods read at run time.
 */
#include "src/ui/UiTypes.h"

#include "src/ui/LoadScreen.h"
#include "src/ui/ShareHeart.h"
#include "src/ui/UIAdvertisementPopup.h"
#include "src/ui/UIButtons.h"
#include "src/ui/UICoinAnimation.h"
#include "src/ui/UICoins.h"
#include "src/ui/UIKillFeed.h"
#include "src/ui/UIInputElement.h"
#include "src/ui/UIManager.h"
#include "src/ui/UIMapSelector.h"
#include "src/ui/UIRoundResult.h"
#include "src/ui/UIRoundTimer.h"
#include "src/ui/UITeamAliveCounter.h"
#include "src/ui/UITeamDisplayBar.h"
#include "src/ui/UITeamScore.h"
#include "src/ui/UITimer.h"
#include "src/ui/TeamSide.h"
#include "src/ui/UITeammateMarkers.h"
#include "src/ui/UITouchControls.h"
#include "src/ui/UIPausePanel.h"
#include "src/ui/UISettingsPanel.h"
#include "src/ui/UIWeaponSelect.h"
#include "src/ui/UIWindows.h"

#include "engine/data/TypeRegistry.h"

namespace UI {

// The strings are independent of the C++ names: renaming a member breaks the build at its member
// pointer but leaves the string as it was, and data that uses the string depends on it staying the
// same. A member pointer must also be accessible from here, so private run-time state such as
// listener ids stays out.
void RegisterUiTypes(Engine::TypeRegistry& r)
{
    // UI manager, windows, load screen, buttons.
    r.Component<UIManager>("UIManager")
        .Field("m_Input", &UIManager::m_Input)
        .Field("m_GameUI", &UIManager::m_GameUI)
        .Field("m_MenuUI", &UIManager::m_MenuUI)
        .Field("m_CoinsUI", &UIManager::m_CoinsUI)
        .Field("m_LoadScreen", &UIManager::m_LoadScreen)
        .Field("m_WeaponSelect", &UIManager::m_WeaponSelect);
    r.Component<LoadScreen>("LoadScreen").Field("m_ProgressBar", &LoadScreen::m_ProgressBar);
    // Registered before the windows that name it as Base. It lists no fields, since its one
    // member, m_isOpened, is private and set by OnCreate, Show and Hide.
    r.Component<UIBaseWindow>("UIBaseWindow");
    r.Component<UIWindowManager>("UIWindowManager");
    // UIFinishWindow::OnCreate tests both buttons before adding listeners, so an unset one simply
    // gets none. The one-second headless delay is a constant in the class, not a field.
    r.Component<UIFinishWindow>("UIFinishWindow")
        .Base<UIBaseWindow>()
        .Field("m_ResultText", &UIFinishWindow::m_ResultText)
        .Field("m_ColorImage", &UIFinishWindow::m_ColorImage)
        .Field("m_RestartButton", &UIFinishWindow::m_RestartButton)
        .Field("m_NextButton", &UIFinishWindow::m_NextButton);
    r.Component<UIButtonBehaviour>("UIButtonBehaviour");
    r.Component<UIStartButton>("UIStartButton").Base<UIButtonBehaviour>();
    r.Component<UIExitButton>("UIExitButton").Base<UIButtonBehaviour>();
    // Hud::CharacterMonitor is the one base named here that this function does not register
    // itself.
    r.Component<UIInputElement>("UIInputElement").Base<Hud::CharacterMonitor>();
    r.Component<UIAdvertisementPopup>("UIAdvertisementPopup")
        .Field("m_Content", &UIAdvertisementPopup::m_Content)
        .Field("m_ShowFrequency", &UIAdvertisementPopup::m_ShowFrequency)
        .Field("m_Counter", &UIAdvertisementPopup::m_Counter);
    // The first six strings follow their members' spelling, without an m_ prefix, so heartButton
    // and heart_Count differ in style. Tidying a string would change the name the registry knows.
    r.Component<ShareHeart>("ShareHeart")
        .Field("share_subject", &ShareHeart::share_subject)
        .Field("share_msg", &ShareHeart::share_msg)
        .Field("heartButton", &ShareHeart::heartButton)
        .Field("shareButton", &ShareHeart::shareButton)
        .Field("heart_Count", &ShareHeart::heart_Count)
        .Field("share_Count", &ShareHeart::share_Count)
        .Field("m_Toast", &ShareHeart::m_Toast)
        .Field("m_ToastSeconds", &ShareHeart::m_ToastSeconds);

    // Match HUD.
    r.Component<UITimer>("UITimer")
        .Field("value", &UITimer::value)
        .Field("changeStep", &UITimer::changeStep)
        .Field("endValue", &UITimer::endValue)
        .Field("RoutineHost", &UITimer::RoutineHost);
    // Lists no fields of its own; value, changeStep, endValue and RoutineHost are registered on
    // UITimer, which Base names.
    r.Component<UIRoundTimer>("UIRoundTimer").Base<UITimer>();
    r.Component<UIRoundResult>("UIRoundResult")
        .Field("m_ResultText", &UIRoundResult::m_ResultText)
        .Field("m_ColorImage", &UIRoundResult::m_ColorImage);
    // Pairs a text name with each listed enumerator, so nothing here leans on numeric values and
    // reordering TeamSide leaves the names valid. An enumerator left out of the list gets no name
    // from it.
    r.Enum<TeamSide>("TeamSide", {{"Authored", TeamSide::Authored}, {"Own", TeamSide::Own}, {"Other", TeamSide::Other}});
    r.Component<UITeamTint>("UITeamTint").Field("m_Side", &UITeamTint::m_Side).Field("m_Team", &UITeamTint::m_Team);
    r.Component<UITeammateMarkers>("UITeammateMarkers")
        .Field("m_MarkerSprite", &UITeammateMarkers::m_MarkerSprite)
        .Field("m_HeadHeight", &UITeammateMarkers::m_HeadHeight)
        .Field("m_Size", &UITeammateMarkers::m_Size)
        .Field("m_MaxMarkers", &UITeammateMarkers::m_MaxMarkers);
    // UITeamScore, UITeamAliveCounter and UITeamDisplayBar name no common Base, so each repeats
    // m_Team and m_Side. Renaming either member means changing it in all three, and in UITeamTint
    // if it is to match.
    r.Component<UITeamScore>("UITeamScore")
        .Field("m_Team", &UITeamScore::m_Team)
        .Field("m_Side", &UITeamScore::m_Side)
        .Field("m_ScoreText", &UITeamScore::m_ScoreText);
    r.Component<UITeamAliveCounter>("UITeamAliveCounter")
        .Field("m_Team", &UITeamAliveCounter::m_Team)
        .Field("m_Side", &UITeamAliveCounter::m_Side)
        .Field("m_CounterText", &UITeamAliveCounter::m_CounterText);
    r.Component<UITeamDisplayBar>("UITeamDisplayBar")
        .Field("m_Team", &UITeamDisplayBar::m_Team)
        .Field("m_Side", &UITeamDisplayBar::m_Side)
        .Field("m_ItemTemplate", &UITeamDisplayBar::m_ItemTemplate)
        .Field("m_Content", &UITeamDisplayBar::m_Content);
    r.Component<UITeamDisplayBarItem>("UITeamDisplayBarItem").Field("m_IconImage", &UITeamDisplayBarItem::m_IconImage);
    r.Component<UIKillFeed>("UIKillFeed")
        .Field("m_ItemTemplate", &UIKillFeed::m_ItemTemplate)
        .Field("m_Content", &UIKillFeed::m_Content)
        .Field("m_KeptRows", &UIKillFeed::m_KeptRows);
    r.Component<UIKillFeedItem>("UIKillFeedItem")
        .Field("m_AutoDestroyDelay", &UIKillFeedItem::m_AutoDestroyDelay)
        .Field("m_OriginatorOwnerTitle", &UIKillFeedItem::m_OriginatorOwnerTitle)
        .Field("m_TargetTitle", &UIKillFeedItem::m_TargetTitle);

    // Selection screens.
    r.Component<UIMapSelector>("UIMapSelector")
        .Field("m_ToggleTemplate", &UIMapSelector::m_ToggleTemplate)
        .Field("m_Content", &UIMapSelector::m_Content)
        .Field("m_ToggleGroup", &UIMapSelector::m_ToggleGroup);
    r.Component<UIMapToggle>("UIMapToggle")
        .Field("m_IconImage", &UIMapToggle::m_IconImage)
        .Field("m_TitleText", &UIMapToggle::m_TitleText)
        .Field("m_Selected", &UIMapToggle::m_Selected);
    // Without m_Content, Refresh returns early and makes no rows; with m_ItemTemplate unset, it
    // logs one error per weapon. The timed random pick uses neither.
    r.Component<UIWeaponSelect>("UIWeaponSelect")
        .Field("m_ItemTemplate", &UIWeaponSelect::m_ItemTemplate)
        .Field("m_Content", &UIWeaponSelect::m_Content);
    // Initialize skips a text or image that is unset. The button is not a field because the row
    // looks for one on its own object, and the model and selector are handed over by Initialize.
    r.Component<UIWeaponSelectItem>("UIWeaponSelectItem")
        .Field("m_TitleText", &UIWeaponSelectItem::m_TitleText)
        .Field("m_IconImage", &UIWeaponSelectItem::m_IconImage);
    r.Component<UICoins>("UICoins")
        .Field("m_ValueText", &UICoins::m_ValueText)
        .Field("m_BackgroundImage", &UICoins::m_BackgroundImage)
        .Field("m_AddCoinsButton", &UICoins::m_AddCoinsButton);
    r.Component<UICoinAnimation>("UICoinAnimation")
        .Field("m_CoinTemplate", &UICoinAnimation::m_CoinTemplate)
        .Field("m_CoinsAmount", &UICoinAnimation::m_CoinsAmount);

    // Touch controls.
    r.Plain<TouchButtonIcon>("TouchButtonIcon").Field("m_Button", &TouchButtonIcon::m_Button).Field("m_Icon", &TouchButtonIcon::m_Icon);
    // The colours and sizes have defaults in the class; the sprites and the icon list do not.
    // Sizes are relative: with m_KnobScale at 0.5, a base 200 pixels wide takes a 100-pixel knob,
    // and m_LookIconSize at 0.1 means 108 pixels on a screen 1080 high. The entries of m_Icons are
    // registered above as Plain, because TouchButtonIcon is not a component.
    r.Component<UITouchControls>("UITouchControls")
        .Field("m_StickBaseSprite", &UITouchControls::m_StickBaseSprite)
        .Field("m_StickKnobSprite", &UITouchControls::m_StickKnobSprite)
        .Field("m_ButtonSprite", &UITouchControls::m_ButtonSprite)
        .Field("m_LookSprite", &UITouchControls::m_LookSprite)
        .Field("m_Icons", &UITouchControls::m_Icons)
        .Field("m_FaceColor", &UITouchControls::m_FaceColor)
        .Field("m_HeldFaceColor", &UITouchControls::m_HeldFaceColor)
        .Field("m_IconColor", &UITouchControls::m_IconColor)
        .Field("m_StickColor", &UITouchControls::m_StickColor)
        .Field("m_RestAlpha", &UITouchControls::m_RestAlpha)
        .Field("m_StickRest", &UITouchControls::m_StickRest)
        .Field("m_KnobScale", &UITouchControls::m_KnobScale)
        .Field("m_LookIconSize", &UITouchControls::m_LookIconSize);

    // Pause and settings.
    r.Enum<Setting>("Setting", {{"MouseSensitivity", Setting::MouseSensitivity},
                                {"TouchSensitivity", Setting::TouchSensitivity},
                                {"GamepadSensitivity", Setting::GamepadSensitivity},
                                {"InvertLook", Setting::InvertLook},
                                {"MasterVolume", Setting::MasterVolume},
                                {"EffectsVolume", Setting::EffectsVolume},
                                {"FirstPerson", Setting::FirstPerson},
                                {"AutoShooting", Setting::AutoShooting},
                                {"BotSkill", Setting::BotSkill}});
    // The names for Setting come from the list above, so a new enumerator needs an entry there to
    // have one.
    r.Component<UISettingRow>("UISettingRow")
        .Field("m_Setting", &UISettingRow::m_Setting)
        .Field("m_ValueText", &UISettingRow::m_ValueText)
        .Field("m_LessButton", &UISettingRow::m_LessButton)
        .Field("m_MoreButton", &UISettingRow::m_MoreButton);
    r.Component<UISettingsPanel>("UISettingsPanel").Base<UIBaseWindow>().Field("m_BackButton", &UISettingsPanel::m_BackButton);
    r.Component<UIPausePanel>("UIPausePanel")
        .Base<UIBaseWindow>()
        .Field("m_ResumeButton", &UIPausePanel::m_ResumeButton)
        .Field("m_SettingsButton", &UIPausePanel::m_SettingsButton)
        .Field("m_ExitButton", &UIPausePanel::m_ExitButton);
    // Names no Base, unlike the two panels above: it refers to a pause and a settings panel
    // without being registered as a window itself.
    r.Component<UIPauseControl>("UIPauseControl")
        .Field("m_PausePanel", &UIPauseControl::m_PausePanel)
        .Field("m_SettingsPanel", &UIPauseControl::m_SettingsPanel)
        .Field("m_GameUI", &UIPauseControl::m_GameUI)
        .Field("m_PauseButton", &UIPauseControl::m_PauseButton);
    r.Component<UISettingsButton>("UISettingsButton").Base<UIButtonBehaviour>();
    r.Component<UIQuitButton>("UIQuitButton").Base<UIButtonBehaviour>();
}

} // namespace UI
