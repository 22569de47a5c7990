#pragma once
// UITeammateMarkers: a small marker in the team's colour over the head of every living teammate
// of the local player that the main camera sees, so friends are told apart from enemies at a
// glance. The markers are made once (m_MaxMarkers images under this object) and placed every
// late frame from the camera's viewport; nothing is allocated while playing.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/data/DataAsset.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

#include <vector>

namespace Controller::Character {
class PlayerCharacter;
}
namespace Game {
class TeamData;
class TeamMember;
}

namespace UI {

class UITeammateMarkers final : public Engine::Component {
public:
    Engine::AssetRef<Engine::Sprite> m_MarkerSprite;
    float m_HeadHeight = 2.05f;           // metres above a character's feet
    Engine::Vec2 m_Size{22.0f, 22.0f};    // canvas units
    int m_MaxMarkers = 8;

    // Markers placed in the last pass.
    int ShownCount() const { return m_shown; }

    void OnCreate() override;
    void OnLateUpdate() override;

private:
    // The local player's team membership, looked up again only when the player changes.
    const Game::TeamData* LocalTeam();

    std::vector<Engine::Ref<Engine::Image>> m_markers;
    Engine::Ref<Controller::Character::PlayerCharacter> m_player;
    Engine::Ref<Game::TeamMember> m_playerMember;
    int m_shown = 0;
};

} // namespace UI
