/*
 * Fills a container with one icon per team member at a match start, then leaves each icon to
 * follow its own member. The bar clones an item and hands it a character through Initialize. From
 * there the item alone keeps its opacity right: it listens on the member's scene object while
 * enabled and reads the member's health each time it connects.
 */
#include "src/ui/UITeamDisplayBar.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/character/Health.h"
#include "src/core/Extensions.h"
#include "src/game/GameManager.h"
#include "src/game/SkinData.h"
#include "src/ui/UiHelpers.h"

#include "engine/core/SceneObject.h"

namespace UI {

using Controller::CharacterEvents;
using Controller::Events;
using Controller::Character::BaseCharacter;
using Corekit::Bind;

void UITeamDisplayBar::OnCreate()
{
    m_subscriptions.Add(Events::OnMatchStarted, Bind<&UITeamDisplayBar::OnMatchStarted>(this));
}

void UITeamDisplayBar::OnDestroy()
{
    m_subscriptions.Clear();
}

void UITeamDisplayBar::Rebuild()
{
    Engine::Transform* content = m_Content.Get();
    if (!content) {
        return;
    }
    // Emptied before the match is looked up, so without a current match the bar ends up empty
    // instead of keeping the icons of an earlier one.
    Corekit::TransformExtensions::DestroyChildrenImmediate(*content);
    const Game::GameManager* manager = Game::GameManager::Instance();
    const Game::GameMatch* match = manager ? manager->CurrentMatch() : nullptr;
    if (!match) {
        return;
    }
    const Game::TeamData* team = ResolveTeam(m_Side, m_Team.Get());
    for (const Engine::Ref<BaseCharacter>& ref : match->Characters()) {
        BaseCharacter* character = ref.Get();
        const Game::TeamMember* member = character ? character->GetComponent<Game::TeamMember>() : nullptr;
        // Teams are compared by pointer, so a member is listed only if it refers to the very same
        // TeamData object.
        if (!member || member->Team() != team) {
            continue;
        }
        if (auto* item = CloneInto<UITeamDisplayBarItem>(m_ItemTemplate, content, "UITeamDisplayBar")) {
            item->Initialize(*character);
        }
    }
}

void UITeamDisplayBarItem::Initialize(BaseCharacter& character)
{
    Game::RoundCharacter* roundCharacter = character.GetComponent<Game::RoundCharacter>();
    if (!roundCharacter) {
        return;
    }
    // Must come before Connect, which does nothing while m_connected is set: the item would go on
    // listening to its earlier member.
    Disconnect();
    m_RoundCharacter = roundCharacter;
    // A skin without a picture keeps the template's placeholder.
    const Game::SkinData* skin = roundCharacter->SkinData();
    if (const Engine::Sprite* icon = skin ? LoadSprite(skin->Icon()) : nullptr; icon && m_IconImage) {
        m_IconImage->SetSprite(icon);
    }
    // An item that was enabled before it had a member found nothing to connect to in OnEnable, so
    // it connects here. A disabled one waits for its next OnEnable.
    if (IsActiveAndEnabled()) {
        Connect();
    }
}

void UITeamDisplayBarItem::OnMemberDeath(const Controller::Character::DamageData& /*damage*/)
{
    SetAlpha(DeadAlpha);
}

void UITeamDisplayBarItem::OnMemberRevive()
{
    SetAlpha(1.0f);
}

void UITeamDisplayBarItem::OnEnable()
{
    Connect();
}

void UITeamDisplayBarItem::OnDisable()
{
    Disconnect();
}

void UITeamDisplayBarItem::OnDestroy()
{
    Disconnect();
}

void UITeamDisplayBarItem::Connect()
{
    Game::RoundCharacter* member = m_RoundCharacter.Get();
    // Initialize and OnEnable can both get here for the same member; the handle test keeps the
    // listeners from being added twice.
    if (!member || !m_connected.GetHandle().IsNull()) {
        return;
    }
    Engine::SceneObject& object = member->GetSceneObject();
    m_connected = &object;
    m_memberEvents.Add(object, CharacterEvents::OnCharacterDeath, Bind<&UITeamDisplayBarItem::OnMemberDeath>(this));
    m_memberEvents.Add(object, CharacterEvents::OnCharacterRevive, Bind<&UITeamDisplayBarItem::OnMemberRevive>(this));
    // Deaths and revivals while the item was not listening still show.
    const BaseCharacter* character = member->Character();
    const Controller::Character::CharacterHealth* health = character ? character->Health() : nullptr;
    // A member without a character or health is drawn as living, at full opacity; only a health
    // that reports death gives 0.25.
    SetAlpha(health && !health->IsAlive() ? DeadAlpha : 1.0f);
}

void UITeamDisplayBarItem::Disconnect()
{
    // The handle is tested rather than the object, because subscriptions to a member that has
    // since been destroyed still have to be cleared.
    if (m_connected.GetHandle().IsNull()) {
        return;
    }
    m_memberEvents.Clear();   // by handle: works after the member has been destroyed too
    m_connected.Reset();
}

void UITeamDisplayBarItem::SetAlpha(float alpha)
{
    if (m_IconImage) {
        m_IconImage->SetAlpha(alpha);
    }
}

} // namespace UI
