#pragma once
// UIRoundResult: the win / lose / draw banner between rounds. Hidden except from
// "OnRoundEnded" (shows the round's result, from the player's side) until "OnRoundFinished" or
// "OnMatchEnded". Texts and colours come from the game data's result records.
#include "src/core/Subscriptions.h"
#include "src/game/GameFinish.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <memory>

namespace Game {
struct Round;
}

namespace UI {

class UIRoundResult : public Engine::Component {
public:
    Engine::Ref<Engine::Text> m_ResultText;
    Engine::Ref<Engine::Image> m_ColorImage;   // optional

    void SetResult(Game::GameFinish result);

    void OnRoundEnded(const std::shared_ptr<Game::Round>& round);
    void OnRoundFinished(const std::shared_ptr<Game::Round>& round);
    void OnMatchEnded();

    void OnCreate() override;
    void OnDestroy() override;

private:
    void Subscribe();

    Corekit::Subscriptions m_subscriptions;
};

} // namespace UI
