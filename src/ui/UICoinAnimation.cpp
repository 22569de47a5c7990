/*
 * Splits a reward into equal shares carried by coin icons and credits each share when its icon
 * lands. Animate creates the icons and starts a first tween for each; its completion calls
 * FlyToTarget, which starts the second, and that completion calls Land. A CoinFlight is copied
 * along this chain, so no step depends on the locals of the one before.
 */
#include "src/ui/UICoinAnimation.h"

#include "src/core/Random.h"
#include "src/game/SaveManager.h"
#include "src/ui/UICoins.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/tween/Tweens.h"

#include <fmt/format.h>

#include <cmath>

namespace UI {

namespace {

// What one icon carries through both legs. The objects are held by handle because either can be
// destroyed while a tween runs; the share is a plain value and outlasts them.
struct CoinFlight {
    Engine::Ref<Engine::SceneObject> coin;
    Engine::Ref<UICoins> target;
    int share = 0;
};

void MoveCoin(const Engine::Ref<Engine::SceneObject>& coin, const Engine::Vec3& position)
{
    if (Engine::SceneObject* object = coin.Get()) {
        object->GetTransform().SetPosition(position);
    }
}

void Land(const CoinFlight& flight)
{
    if (UICoins* target = flight.target.Get()) {
        target->Animate();
    }
    // Stands outside both handle checks: inside either one, the share would be lost along with
    // that object.
    UICoinAnimation::AddCoins(flight.share);
    if (Engine::SceneObject* coin = flight.coin.Get()) {
        Engine::World::Current().Destroy(*coin);
    }
}

// Second leg: from wherever the burst left the coin into the display (read on arrival of the
// first leg, so a display that moved meanwhile is still hit).
void FlyToTarget(Engine::Tweens& tweens, const CoinFlight& flight)
{
    const Engine::SceneObject* coin = flight.coin.Get();
    const UICoins* target = flight.target.Get();
    // Without a start or an end point there is nothing to tween, so the coin lands at once and
    // Land checks which of the two still exists.
    if (!coin || !target) {
        Land(flight);
        return;
    }
    const Engine::Vec3 from = coin->GetTransform().GetPosition();
    // Both ends are copied before the tween starts, so a display that moves during this leg is not
    // followed.
    const Engine::Vec3 to = target->GetTransform().GetPosition();
    tweens.To(from, to, Corekit::Random::RangeFloat(0.5f, 2.5f), [c = flight.coin](const Engine::Vec3& p) { MoveCoin(c, p); },
              {.ease = Engine::Ease::QuartIn, .onComplete = [flight] { Land(flight); }});
}

} // namespace

void UICoinAnimation::AddCoins(int amount)
{
    Game::Coins::SetValue(Game::Coins::Value() + amount);
}

void UICoinAnimation::Animate(UICoins& target, int countAmount)
{
    if (m_CoinsAmount) {
        m_CoinsAmount->SetText(fmt::format("+{}", countAmount));
    }
    // For 45 coins, 45 / 20 = 2.25 gives a share of 2 and a remainder of 45 - 40 = 5. Below 20 the
    // share is 0: the icons still fly, but the whole amount is paid as the remainder. Flooring
    // keeps the sum right for negative amounts too: -5 gives a share of -1 and a remainder of 15,
    // and 15 - 20 = -5.
    const int share = static_cast<int>(std::floor(static_cast<float>(countAmount) / static_cast<float>(CoinCount)));
    const int remainder = countAmount - CoinCount * share;
    Engine::Tweens* tweens = Engine::Tweens::Current();
    const Engine::SceneObject* original = m_CoinTemplate.Get();
    if (!tweens || !original) {
        // Nothing can fly: the reward is still paid.
        Engine::Log::Warning("UICoinAnimation: {}; crediting {} coins at once", tweens ? "no coin template" : "no tween system",
                             countAmount);
        AddCoins(countAmount);
        return;
    }
    Engine::World& world = Engine::World::Current();
    const Engine::Vec3 origin = GetTransform().GetPosition();
    for (int i = 0; i < CoinCount; ++i) {
        Engine::SceneObject& coin = world.Instantiate(*original, origin, Engine::Quat(1.0f, 0.0f, 0.0f, 0.0f), &GetTransform());
        const Engine::Vec3 start = coin.GetTransform().GetPosition();
        // The burst offsets x and y separately and leaves z alone, so the icons stay in the plane
        // of the element.
        const Engine::Vec3 burst = start + Engine::Vec3(static_cast<float>(Corekit::Random::RangeInt(-100, 100)),
                                                        static_cast<float>(Corekit::Random::RangeInt(-100, 100)), 0.0f);
        const CoinFlight flight{Engine::Ref<Engine::SceneObject>(&coin), Engine::Ref<UICoins>(&target), share};
        // The random duration differs from icon to icon, which spreads out the starts of the
        // second leg. The flight is captured by copy because the callback runs after this loop's
        // local is gone.
        tweens->To(start, burst, Corekit::Random::RangeFloat(0.5f, 1.0f),
                   [c = flight.coin](const Engine::Vec3& p) { MoveCoin(c, p); },
                   {.ease = Engine::Ease::ExpoOut, .onComplete = [tweens, flight] { FlyToTarget(*tweens, flight); }});
    }
    AddCoins(remainder);
}

} // namespace UI
