/*
 * Shows a bot's nickname above it and hides it while the bot is dead. The text is read once in
 * OnStart; after that OnLateUpdate turns the label toward the camera and OnImmediateGui projects
 * its position to the screen and draws it. Both work from the cached camera and do nothing while
 * there is none. Death and revive events switch the label's own scene object off and on.
 */
#include "src/bots/NpcNickname.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/DebugLabel.h"

namespace Controller::Bots {

namespace Math = Engine::Math;

void NpcNickname::OnCreate()
{
    m_camera = Engine::Camera::Main();
    if (Character::BaseCharacter* character = m_Character.Get()) {
        // The events are listened for on the bot's object, not the label's, and the subscriptions
        // end only in OnDestroy. Hiding the label therefore doesn't drop the subscription that
        // shows it again.
        Engine::SceneObject* bot = &character->GetSceneObject();
        m_subscriptions.Add(bot, CharacterEvents::OnCharacterDeath, Corekit::Bind<&NpcNickname::OnCharacterDeath>(this));
        m_subscriptions.Add(bot, CharacterEvents::OnCharacterRevive, Corekit::Bind<&NpcNickname::OnCharacterRevive>(this));
    }
}

void NpcNickname::OnStart()
{
    if (const Character::BaseCharacter* character = m_Character.Get()) {
        m_text = character->Nickname();
    }
}

void NpcNickname::OnDestroy() { m_subscriptions.Clear(); }

void NpcNickname::OnCharacterDeath(Character::DamageData /*damageData*/) { GetSceneObject().SetActive(false); }

void NpcNickname::OnCharacterRevive() { GetSceneObject().SetActive(true); }

void NpcNickname::OnLateUpdate()
{
    if (!m_camera.Get()) {
        m_camera = Engine::Camera::Main();   // the camera may come after the bots
    }
    const Engine::Camera* camera = m_camera.Get();
    if (!camera) {
        return;
    }
    Engine::Transform& label = GetTransform();
    Engine::Vec3 toCamera = camera->GetTransform().GetPosition() - label.GetPosition();
    toCamera.y = 0.0f;
    // With the camera directly above or below, nothing is left after y is cleared and there is no
    // direction to normalize, so the label keeps its last rotation.
    if (Math::SqrMagnitude(toCamera) > 1e-8f) {
        label.SetRotation(Math::LookRotation(Math::Normalized(toCamera), Math::Up));
    }
}

void NpcNickname::OnImmediateGui()
{
    const Engine::Camera* camera = m_camera.Get();
    if (!camera || m_text.empty()) {
        return;
    }
    const Engine::Vec3 position = GetTransform().GetPosition();
    if (Math::Distance(position, camera->GetTransform().GetPosition()) > m_MaxDistance) {
        return;
    }
    const Engine::Vec3 screen = camera->WorldToScreenPoint(position);
    if (screen.z <= 0.0f) {
        return;   // behind the camera
    }
    // Screen points count up from the bottom; label rectangles down from the top. The text's
    // foot stands on the label's point.
    constexpr float Width = 160.0f;
    const float height = m_FontSize * 1.5f;
    // On a screen 1080 high, a point at y = 700 with font size 16 gives height 24 and top 356, so
    // the rectangle ends at 380, which is the point's height counted from the top.
    const float top = static_cast<float>(Engine::Screen::Height()) - screen.y - height;
    Engine::DebugLabel::Draw(Engine::Rect{screen.x - Width * 0.5f, top, Width, height}, m_text, m_Color, m_FontSize,
                             Engine::TextAnchor::LowerCenter, Engine::LabelLayer::Scene);
}

} // namespace Controller::Bots
