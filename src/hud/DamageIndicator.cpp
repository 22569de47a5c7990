/*
 * Turns damage events into pooled markers and keeps them turned towards their attackers.
 * OnCharacterDamage refreshes a marker already near the hit's angle, or takes one from the pool,
 * initializes it and appends it to m_activeIndicators. OnUpdate then runs UpdateIndicator on the
 * list, which fades and places each marker and calls Remove once it has expired. AttackerAngle
 * serves both paths, so the threshold test and the drawn rotation use the same measure.
 */
#include "src/hud/DamageIndicator.h"

#include "src/camera/CameraController.h"
#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"
#include "src/core/ObjectPool.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace Hud {

using Controller::CharacterEvents;
using Controller::Character::BaseCharacter;
using Controller::Character::DamageData;
using Corekit::Bind;

namespace {

// World time in seconds. Display times are stamped with this clock and compared against it, so
// both sides must keep using it.
double Now()
{
    return Engine::World::Current().GetTime().time;
}

// Indicators on screen at once before the list grows: more attack directions than this in 3 s
// are rare.
constexpr std::size_t ExpectedIndicators = 8;

} // namespace

// --- DamageIndicator -------------------------------------------------------------------------------

void DamageIndicator::OnCreate()
{
    m_image = GetComponent<Engine::Image>();
    // Gives null when the object has a plain transform; the users of m_rectTransform check for
    // that.
    m_rectTransform = dynamic_cast<Engine::RectTransform*>(&GetTransform());
    GetSceneObject().SetActive(false);
}

// Overwrites what an earlier use of the pooled object left behind before showing it. The angle is
// not set here: UpdateIndicator, called right after, supplies it.
void DamageIndicator::Initialize(Engine::Transform* attacker, const Engine::Vec3& position)
{
    m_attacker = attacker;
    m_position = position;
    m_displayTime = Now();
    if (Engine::RectTransform* rect = m_rectTransform.Get()) {
        rect->SetAnchoredPosition({0.0f, 0.0f});
    }
    GetSceneObject().SetActive(true);
}

// --- DamageIndicatorMonitor ------------------------------------------------------------------------

void DamageIndicatorMonitor::OnCreate()
{
    CharacterMonitor::OnCreate();
    m_activeIndicators.reserve(ExpectedIndicators);
}

void DamageIndicatorMonitor::OnStart()
{
    if (!m_IndicatorTemplate || m_PreparedIndicators <= 0) {
        return;
    }
    // Made under the ring, as a hit would, so that the pool hands them back placed alike.
    std::vector<Engine::Ref<Engine::SceneObject>> made;
    made.reserve(static_cast<std::size_t>(m_PreparedIndicators));
    for (int i = 0; i < m_PreparedIndicators; ++i) {
        made.emplace_back(Corekit::ObjectPool::Get(m_IndicatorTemplate, Engine::Vec3(0.0f), Engine::Quat(1, 0, 0, 0),
                                                   &GetTransform()));
    }
    // Returned only after all of them were taken. Returning each clone inside the first loop could
    // let the next Get hand the same one out again, so the pool would end up with fewer than
    // m_PreparedIndicators.
    for (const Engine::Ref<Engine::SceneObject>& clone : made) {
        if (Engine::SceneObject* object = clone.Get()) {
            Corekit::ObjectPool::Return(*object);
        }
    }
}

void DamageIndicatorMonitor::OnAttachCharacter(BaseCharacter* character)
{
    m_camera.Reset();
    m_characterTransform.Reset();
    CharacterMonitor::OnAttachCharacter(character);
    if (!character) {
        return;
    }
    const Controller::Camera::CameraController* controller = Controller::Camera::CameraController::Instance();
    m_camera = controller ? controller->Camera() : nullptr;
    if (!m_camera) {
        Engine::Log::Error("Error: The Damage Indicator Monitor must have a camera attached to the character.");
        return;
    }
    // Reached only with a camera, so without one neither the transform nor the listeners are set
    // and no hit arrives here.
    m_characterTransform = &character->GetTransform();
    Engine::SceneObject& object = character->GetSceneObject();
    CharacterListeners().Add(object, CharacterEvents::OnCharacterDamage, Bind<&DamageIndicatorMonitor::OnCharacterDamage>(this));
    CharacterListeners().Add(object, CharacterEvents::OnCharacterRevive, Bind<&DamageIndicatorMonitor::OnCharacterRevive>(this));
}

float DamageIndicatorMonitor::AttackerAngle(const Engine::Transform& attacker, const Engine::Vec3& damagePosition) const
{
    const Engine::Transform* player = m_characterTransform.Get();
    if (!player) {
        return 0.0f;
    }
    // For a hit the player dealt itself, the attacker's position is the player's own. The
    // difference below would then hold nothing but the height offset and give no usable direction,
    // so the recorded position is used.
    const bool follow = m_FollowAttacker && &attacker != player;
    const Engine::Vec3 base = follow ? attacker.GetPosition() : damagePosition;
    const float height = attacker.InverseTransformPoint(damagePosition).y;
    const Engine::Vec3 point = base + attacker.Up() * height;
    return Engine::Math::SignedAngle(player->GetPosition() - point, player->Forward(), Engine::Vec3(0.0f, 1.0f, 0.0f));
}

void DamageIndicatorMonitor::OnCharacterDamage(const DamageData& damageData)
{
    const Controller::Character::IDamageOriginator* originator = damageData.DamageOriginator();
    Engine::SceneObject* owner = originator ? originator->Owner() : nullptr;
    if (!owner || (!m_AlwaysShowIndicator && damageData.Direction == Engine::Vec3(0.0f))) {
        return;
    }
    const float angle = AttackerAngle(owner->GetTransform(), damageData.Position);
    // With the default threshold of 20, a marker at 30 degrees absorbs a hit at 45 (15 apart),
    // while a hit at 55 (25 apart) gets its own marker. A refresh changes only the display time;
    // the marker keeps the attacker and position it was initialized with.
    for (const Engine::Ref<DamageIndicator>& ref : m_activeIndicators) {
        DamageIndicator* indicator = ref.Get();
        if (indicator && std::fabs(angle - indicator->Angle()) < m_IndicatorAngleThreshold) {
            indicator->SetDisplayTime(Now());
            return;
        }
    }
    Engine::SceneObject* clone = Corekit::ObjectPool::Get(m_IndicatorTemplate, Engine::Vec3(0.0f), Engine::Quat(1, 0, 0, 0),
                                                          &GetTransform());
    if (!clone) {
        return;
    }
    DamageIndicator* indicator = clone->GetComponent<DamageIndicator>();
    if (!indicator) {
        Engine::Log::Error("DamageIndicatorMonitor: the indicator template '{}' lacks a DamageIndicator", clone->GetName());
        Corekit::ObjectPool::Return(*clone);
        return;
    }
    indicator->Initialize(&owner->GetTransform(), damageData.Position);
    // Listed before the first update, because UpdateIndicator finds a marker to remove by
    // searching this list. Updating at once also places the marker now instead of leaving it at
    // the centre until the next OnUpdate.
    m_activeIndicators.emplace_back(indicator);
    UpdateIndicator(*indicator);
}

// The index must be valid. A marker destroyed elsewhere has nothing to return, so only its entry
// goes. Erasing moves later entries down by one, which callers that loop have to allow for.
void DamageIndicatorMonitor::Remove(std::size_t index)
{
    if (DamageIndicator* indicator = m_activeIndicators[index].Get()) {
        Corekit::ObjectPool::Return(indicator->GetSceneObject());
    }
    m_activeIndicators.erase(m_activeIndicators.begin() + static_cast<std::ptrdiff_t>(index));
}

void DamageIndicatorMonitor::UpdateIndicator(DamageIndicator& indicator)
{
    // With the defaults, a marker refreshed at 10 s has shownUntil 12. At 11 s the opacity is (1 +
    // 1) / 1 = 2, at 12.25 s it is 0.75, and at 13 s it reaches 0 and the marker is removed. A
    // fade time of zero takes the other branch, which avoids the division and switches straight
    // from 1 to 0.
    const double shownUntil = indicator.DisplayTime() + m_IndicatorVisiblityTime;
    const float opacity = m_IndicatorFadeTime > 0.0f
                              ? static_cast<float>((m_IndicatorFadeTime - (Now() - shownUntil)) / m_IndicatorFadeTime)
                              : (Now() < shownUntil ? 1.0f : 0.0f);
    const Engine::Transform* attacker = indicator.Attacker();
    if (opacity <= 0.0f || !attacker) {
        // The caller passes a reference, so the index has to be searched for. Return directly
        // after Remove: the marker is back in the pool by then and must not be touched.
        for (std::size_t i = 0; i < m_activeIndicators.size(); ++i) {
            if (m_activeIndicators[i].Get() == &indicator) {
                Remove(i);
                return;
            }
        }
        return;
    }
    if (Engine::Image* image = indicator.Image()) {
        image->SetAlpha(std::min(opacity, 1.0f));   // above 1 while fully shown
    }
    const float angle = AttackerAngle(*attacker, indicator.Position());
    // Stored for the threshold test of the next hit.
    indicator.SetAngle(angle);
    if (Engine::RectTransform* rect = indicator.RectTransform()) {
        const Engine::Vec3 euler = rect->GetLocalEulerAngles();
        rect->SetLocalEulerAngles({euler.x, euler.y, angle});
        const float radians = angle * Engine::Math::Deg2Rad;
        const Engine::Vec3 local = rect->GetLocalPosition();
        // With an offset of 50, angle 0 gives (0, -50), 90 gives (50, 0) and 180 gives (0, 50).
        rect->SetLocalPosition({m_IndicatorOffset * std::sin(radians), -m_IndicatorOffset * std::cos(radians), local.z});
    }
}

void DamageIndicatorMonitor::OnUpdate()
{
    // Runs backwards because UpdateIndicator may erase the current entry; the entries that then
    // move down have already been visited.
    for (std::size_t i = m_activeIndicators.size(); i-- > 0;) {
        if (DamageIndicator* indicator = m_activeIndicators[i].Get()) {
            UpdateIndicator(*indicator);
        } else {
            m_activeIndicators.erase(m_activeIndicators.begin() + static_cast<std::ptrdiff_t>(i));   // destroyed elsewhere
        }
    }
}

void DamageIndicatorMonitor::OnCharacterRevive()
{
    // Taking the last entry each time means no other entry has to move.
    for (std::size_t i = m_activeIndicators.size(); i-- > 0;) {
        Remove(i);
    }
}

} // namespace Hud
