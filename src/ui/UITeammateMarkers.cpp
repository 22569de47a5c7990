/*
 * Places a fixed pool of marker images over the heads of the local player's living teammates.
 * OnCreate makes the pool, switched off; each late update walks the team's roster, projects a
 * point over each head and gives the next image to each member in view, then switches off the
 * images left over. An image does not belong to a teammate: the first member in view gets image 0,
 * so position and colour are set anew in every pass.
 */
#include "src/ui/UITeammateMarkers.h"

#include "src/character/BaseCharacter.h"
#include "src/character/Health.h"
#include "src/character/PlayerCharacter.h"
#include "src/game/TeamData.h"
#include "src/game/TeamManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiObjects.h"

namespace UI {

void UITeammateMarkers::OnCreate()
{
    // Changing m_MaxMarkers afterwards has no effect, since OnLateUpdate goes by the size of
    // m_markers. Zero or less makes no markers.
    for (int i = 0; i < m_MaxMarkers; ++i) {
        Engine::RectTransform& rect = Engine::UiObjects::Create(Engine::World::Current(), "Marker", &GetTransform());
        rect.SetPivot({0.5f, 0.0f});   // the wedge's tip stands on the point over the head
        rect.SetSizeDelta(m_Size);
        Engine::Image& image = rect.GetSceneObject().AddComponent<Engine::Image>();
        image.SetSprite(m_MarkerSprite.Get());
        image.m_PreserveAspect = true;
        image.m_RaycastTarget = false;
        rect.GetSceneObject().SetActive(false);
        m_markers.emplace_back(&image);
    }
}

const Game::TeamData* UITeammateMarkers::LocalTeam()
{
    Controller::Character::PlayerCharacter* player = Controller::Character::PlayerCharacter::Local();
    // The second test repeats the lookup while no membership is held, so a TeamMember that is
    // added to the same player later is still found.
    if (m_player.Get() != player || !m_playerMember) {
        m_player = player;
        m_playerMember = player ? player->GetComponent<Game::TeamMember>() : nullptr;
    }
    const Game::TeamMember* member = m_playerMember.Get();
    return member ? member->Team() : nullptr;
}

void UITeammateMarkers::OnLateUpdate()
{
    int shown = 0;
    const Controller::Character::PlayerCharacter* player = Controller::Character::PlayerCharacter::Local();
    const Game::TeamData* team = LocalTeam();
    const Engine::Camera* camera = Engine::Camera::Main();
    // Without a team, a camera or a manager, members stays null: the placing is skipped and the
    // last loop hides every marker.
    const Game::TeamManager* teams = team && camera ? Game::TeamManager::Instance() : nullptr;
    const auto* members = teams ? teams->GetTeamCharacters(team) : nullptr;
    if (members) {
        const Engine::Camera::ViewportProjection toViewport = camera->GetViewportProjection();
        for (const Engine::Ref<Game::RoundCharacter>& member : *members) {
            const Controller::Character::BaseCharacter* character = member ? member->Character() : nullptr;
            if (!character || character == player || shown >= static_cast<int>(m_markers.size())) continue;
            const Controller::Character::CharacterHealth* health = character->Health();
            if (!health || !health->IsAlive()) continue;
            const Engine::Vec3 head = character->GetTransform().GetPosition() + Engine::Vec3{0.0f, m_HeadHeight, 0.0f};
            const Engine::Vec3 view = toViewport(head);
            // The depth is tested as well because a point behind the camera can still project to x
            // and y between 0 and 1.
            if (view.z <= 0.0f || view.x < 0.0f || view.x > 1.0f || view.y < 0.0f || view.y > 1.0f) continue;
            Engine::Image* marker = m_markers[static_cast<std::size_t>(shown)].Get();
            if (!marker) continue;
            Engine::RectTransform* rect = marker->GetRectTransform();
            // Both anchors meet at the projected point, so {0.25, 0.8} is a quarter of the way
            // across and 80 % up this object's rectangle. That matches the view only if the
            // rectangle covers the whole viewport.
            rect->SetAnchors({view.x, view.y}, {view.x, view.y});
            rect->SetAnchoredPosition({0.0f, 0.0f});
            marker->SetColor(team->TeamColor());
            if (!marker->GetSceneObject().IsActiveSelf()) marker->GetSceneObject().SetActive(true);
            ++shown;
        }
    }
    // With 3 of 8 markers placed, images 3 to 7 are switched off here, and only those still active
    // are touched.
    for (std::size_t i = static_cast<std::size_t>(shown); i < m_markers.size(); ++i) {
        if (Engine::Image* marker = m_markers[i].Get(); marker && marker->GetSceneObject().IsActiveSelf()) {
            marker->GetSceneObject().SetActive(false);
        }
    }
    m_shown = shown;
}

} // namespace UI
