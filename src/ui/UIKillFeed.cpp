#include "src/ui/UIKillFeed.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/core/Extensions.h"
#include "src/ui/UiHelpers.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace UI {

using Controller::CharacterEvents;
using Controller::Character::BaseCharacter;
using Controller::Character::DamageData;
using Corekit::Bind;

namespace {

std::string NicknameOf(const Engine::SceneObject* object)
{
    const BaseCharacter* character = object ? object->GetComponentInParent<BaseCharacter>(true) : nullptr;
    return character ? character->Nickname() : std::string();
}

} // namespace

void UIKillFeed::OnCreate()
{
    m_subscriptions.Add(CharacterEvents::OnCharacterDeathGlobal, Bind<&UIKillFeed::OnCharacterDeathGlobal>(this));
}

void UIKillFeed::OnEnable()
{
    if (Engine::Transform* content = m_Content.Get()) {
        Corekit::TransformExtensions::DestroyChildren(*content);
    }
}

void UIKillFeed::OnDestroy()
{
    m_subscriptions.Clear();
}

void UIKillFeed::OnCharacterDeathGlobal(const DamageData& damage)
{
    if (auto* line = CloneInto<UIKillFeedItem>(m_ItemTemplate, m_Content.Get(), "UIKillFeed")) {
        line->Initialize(damage);
    }
}

std::string UIKillFeedItem::KillerName(const DamageData& damage)
{
    const Controller::Character::IDamageOriginator* originator = damage.DamageOriginator();
    return NicknameOf(originator ? originator->Owner() : nullptr);
}

std::string UIKillFeedItem::VictimName(const DamageData& damage)
{
    const Controller::Character::IDamageTarget* target = damage.DamageTarget();
    return NicknameOf(target ? target->Owner() : nullptr);
}

void UIKillFeedItem::Initialize(const DamageData& damage)
{
    if (m_OriginatorOwnerTitle) {
        m_OriginatorOwnerTitle->SetText(KillerName(damage));
    }
    if (m_TargetTitle) {
        m_TargetTitle->SetText(VictimName(damage));
    }
    m_initialized = true;
    if (IsActiveAndEnabled()) {
        Engine::StartRoutine(*this, AutoDestroy());
    }
}

void UIKillFeedItem::OnEnable()
{
    if (m_initialized) {
        Engine::StartRoutine(*this, AutoDestroy());
    }
}

Engine::Routine UIKillFeedItem::AutoDestroy()
{
    co_await Engine::WaitSeconds(m_AutoDestroyDelay);
    Engine::World::Current().Destroy(GetSceneObject());
}

} // namespace UI
