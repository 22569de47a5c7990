#pragma once
// NpcNickname: the name floating above a bot. Sits on a child of the bot at the label's height;
// each frame it turns to the main camera (yaw only) and draws the bot's nickname there as a
// label over the scene. Hidden while the bot is dead, shown again when it is revived.
#include "src/character/BaseCharacter.h"
#include "src/character/DamageData.h"
#include "src/core/Subscriptions.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Types.h"
#include "engine/render/Camera.h"

#include <string>


namespace Controller::Bots {

class NpcNickname final : public Engine::Component {
public:
    Engine::Ref<Character::BaseCharacter> m_Character;   // the bot it names
    float m_FontSize = 16.0f;
    Engine::Color m_Color = Engine::Color::White;
    float m_MaxDistance = 40.0f;   // beyond this from the camera the name is not drawn

    const std::string& Text() const { return m_text; }

    void OnCharacterDeath(Character::DamageData damageData);
    void OnCharacterRevive();

    void OnCreate() override;
    void OnStart() override;
    void OnLateUpdate() override;
    void OnImmediateGui() override;
    void OnDestroy() override;

private:
    std::string m_text;
    Engine::Ref<Engine::Camera> m_camera;
    Corekit::Subscriptions m_subscriptions;
};

} // namespace Controller::Bots
