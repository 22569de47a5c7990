#pragma once
// The scene's holders of what the match needs to build characters and to find the camera.
//
//   GameComponents (singleton, in the base scene)   m_CameraController, m_CharacterManager
//   CharacterManager                                the player and bot templates
//
//   PlayerCharacter* me = GameComponents::Instance()->CharacterManager()->CreatePlayer(pos, rot, nullptr);
#include "src/core/Singleton.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/data/Template.h"
#include "engine/math/Types.h"

namespace Controller::Character {
class NpcCharacter;
class PlayerCharacter;
}

namespace Game {

class CharacterManager : public Engine::Component {
public:
    Engine::TemplateRef m_PlayerCharacterTemplate;   // a PlayerCharacter
    Engine::TemplateRef m_BotCharacterTemplate;      // an NpcCharacter

    // A spawned clone of the template at the pose. `parent` is accepted and not used: the clone
    // has no parent. Null (with a log line) when the template is missing or of another kind.
    Controller::Character::PlayerCharacter* CreatePlayer(const Engine::Vec3& position, const Engine::Quat& rotation,
                                                         Engine::Transform* parent);
    Controller::Character::NpcCharacter* CreateBot(const Engine::Vec3& position, const Engine::Quat& rotation,
                                                   Engine::Transform* parent);
};

class GameComponents final : public Corekit::Singleton<GameComponents> {
public:
    // The camera controller of the scene (its own part reads it from here).
    Engine::Ref<Engine::Component> m_CameraController;
    Engine::Ref<Game::CharacterManager> m_CharacterManager;

    Engine::Component* CameraController() const { return m_CameraController.Get(); }
    Game::CharacterManager* CharacterManager() const { return m_CharacterManager.Get(); }
};

} // namespace Game
