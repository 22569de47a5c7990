#pragma once
// UICoinAnimation: the coin reward. Twenty coin icons burst out from this element, then fly
// into a coins display; each landing bumps the display and credits its share.
//
//   rewardAnimation->Animate(*UIManager::Instance()->CoinsUI(), 45);   // "+45"
//
// The amount is credited in full: the remainder (amount - 20 * floor(amount / 20)) at once, and
// floor(amount / 20) per landing coin. A coin's share is credited even when its icon or the
// display goes away in flight. Needs the world's Tweens system.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/data/Template.h"
#include "engine/ui/Text.h"

namespace UI {

class UICoins;

class UICoinAnimation : public Engine::Component {
public:
    static constexpr int CoinCount = 20;

    Engine::TemplateRef m_CoinTemplate;          // one coin icon (a RectTransform root)
    Engine::Ref<Engine::Text> m_CoinsAmount;

    void Animate(UICoins& target, int countAmount);

    // Credits `amount` to the coin store.
    static void AddCoins(int amount);
};

} // namespace UI
