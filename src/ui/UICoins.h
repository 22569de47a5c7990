#pragma once
// UICoins: the coin balance of the menu. While enabled it follows the coin store
// (Coins::OnValueChanged) and listens to its add-coins button (which offers nothing yet).
// Animate() gives the display a short bump (whiter background, 9 units up, back after 0.075 s);
// the bump runs on the game manager, so it completes even when the display is hidden meanwhile.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/math/Types.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace UI {

class UICoins : public Engine::Component {
public:
    static constexpr float BumpHeight = 9.0f;
    static constexpr float BumpDuration = 0.075f;
    static constexpr Engine::Color BumpColor{1.0f, 1.0f, 1.0f, 235.0f / 255.0f};

    Engine::Ref<Engine::Text> m_ValueText;
    Engine::Ref<Engine::Image> m_BackgroundImage;
    Engine::Ref<Engine::Button> m_AddCoinsButton;

    void Refresh();
    void Animate();
    void OnValueChanged(int changeValue);
    void OnClickAddCoins() {}

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    static Engine::Routine AnimateRoutine(Engine::Ref<UICoins> coins);

    Engine::Color m_StartBackgroundColor = Engine::Color::White;
    Engine::Vec3 m_StartPosition{0.0f};
    Engine::Ref<Engine::RectTransform> m_RectTransform;
    Engine::ListenerId m_addCoinsId = 0;
};

} // namespace UI
