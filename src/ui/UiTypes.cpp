#include "src/ui/UiTypes.h"

#include "src/ui/LoadScreen.h"
#include "src/ui/ShareHeart.h"
#include "src/ui/UIAdvertisementPopup.h"
#include "src/ui/UIButtons.h"
#include "src/ui/UICoinAnimation.h"
#include "src/ui/UICoins.h"
#include "src/ui/UIKillFeed.h"
#include "src/ui/UIManager.h"
#include "src/ui/UIMapSelector.h"
#include "src/ui/UIRoundResult.h"
#include "src/ui/UIRoundTimer.h"
#include "src/ui/UITeamAliveCounter.h"
#include "src/ui/UITeamDisplayBar.h"
#include "src/ui/UITeamScore.h"
#include "src/ui/UITimer.h"
#include "src/ui/UIWeaponSelect.h"
#include "src/ui/UIWindows.h"

#include "engine/data/TypeRegistry.h"

namespace UI {

void RegisterUiTypes(Engine::TypeRegistry& r)
{
    // UI manager, windows, load screen, buttons.
    r.Component<UIManager>("UIManager")
        .Field("m_Input", &UIManager::m_Input)
        .Field("m_GameUI", &UIManager::m_GameUI)
        .Field("m_MenuUI", &UIManager::m_MenuUI)
        .Field("m_CoinsUI", &UIManager::m_CoinsUI)
        .Field("m_LoadScreen", &UIManager::m_LoadScreen);
    r.Component<LoadScreen>("LoadScreen").Field("m_ProgressBar", &LoadScreen::m_ProgressBar);
    r.Component<UIBaseWindow>("UIBaseWindow");
    r.Component<UIWindowManager>("UIWindowManager");
    r.Component<UIFinishWindow>("UIFinishWindow")
        .Base<UIBaseWindow>()
        .Field("m_ResultText", &UIFinishWindow::m_ResultText)
        .Field("m_ColorImage", &UIFinishWindow::m_ColorImage)
        .Field("m_RestartButton", &UIFinishWindow::m_RestartButton)
        .Field("m_NextButton", &UIFinishWindow::m_NextButton);
    r.Component<UIButtonBehaviour>("UIButtonBehaviour");
    r.Component<UIStartButton>("UIStartButton").Base<UIButtonBehaviour>();
    r.Component<UIExitButton>("UIExitButton").Base<UIButtonBehaviour>();
    r.Component<UIAdvertisementPopup>("UIAdvertisementPopup")
        .Field("m_Content", &UIAdvertisementPopup::m_Content)
        .Field("m_ShowFrequency", &UIAdvertisementPopup::m_ShowFrequency)
        .Field("m_Counter", &UIAdvertisementPopup::m_Counter);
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
    r.Component<UIRoundTimer>("UIRoundTimer").Base<UITimer>();
    r.Component<UIRoundResult>("UIRoundResult")
        .Field("m_ResultText", &UIRoundResult::m_ResultText)
        .Field("m_ColorImage", &UIRoundResult::m_ColorImage);
    r.Component<UITeamScore>("UITeamScore").Field("m_Team", &UITeamScore::m_Team).Field("m_ScoreText", &UITeamScore::m_ScoreText);
    r.Component<UITeamAliveCounter>("UITeamAliveCounter")
        .Field("m_Team", &UITeamAliveCounter::m_Team)
        .Field("m_CounterText", &UITeamAliveCounter::m_CounterText);
    r.Component<UITeamDisplayBar>("UITeamDisplayBar")
        .Field("m_Team", &UITeamDisplayBar::m_Team)
        .Field("m_ItemTemplate", &UITeamDisplayBar::m_ItemTemplate)
        .Field("m_Content", &UITeamDisplayBar::m_Content);
    r.Component<UITeamDisplayBarItem>("UITeamDisplayBarItem").Field("m_IconImage", &UITeamDisplayBarItem::m_IconImage);
    r.Component<UIKillFeed>("UIKillFeed")
        .Field("m_ItemTemplate", &UIKillFeed::m_ItemTemplate)
        .Field("m_Content", &UIKillFeed::m_Content);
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
    r.Component<UIWeaponSelect>("UIWeaponSelect")
        .Field("m_ItemTemplate", &UIWeaponSelect::m_ItemTemplate)
        .Field("m_Content", &UIWeaponSelect::m_Content);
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
}

} // namespace UI
