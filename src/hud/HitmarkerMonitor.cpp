/*
 * Flashes four strokes when the attached character deals damage. OnCharacterOriginateDamage picks
 * the colour, shows the strokes and starts DoAnimation, which moves them through OffsetAt and
 * PlaceStrokes frame by frame and hides them at the end. m_animation holds the one running
 * routine, so it must be stopped before another starts.
 */
#include "src/hud/HitmarkerMonitor.h"

#include "src/character/BaseCharacter.h"
#include "src/character/EventNames.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Hud {

using Controller::CharacterEvents;
using Controller::Character::BaseCharacter;
using Controller::Character::DamageData;

// The order must match the rows of signs in PlaceStrokes. Entries are null for strokes that are
// not set, so each user checks them.
std::array<Engine::Image*, 4> HitmarkerMonitor::Strokes() const
{
    return {m_TopLeft.Get(), m_TopRight.Get(), m_BottomLeft.Get(), m_BottomRight.Get()};
}

void HitmarkerMonitor::OnCreate()
{
    CharacterMonitor::OnCreate();
    SetActiveHitmarkers(false);
}

void HitmarkerMonitor::OnAttachCharacter(BaseCharacter* character)
{
    SetActiveHitmarkers(false);
    CharacterMonitor::OnAttachCharacter(character);
    if (character) {
        CharacterListeners().Add(character->GetSceneObject(), CharacterEvents::OnCharacterOriginateDamage,
                                 Corekit::Bind<&HitmarkerMonitor::OnCharacterOriginateDamage>(this));
    }
}

void HitmarkerMonitor::OnCharacterOriginateDamage(const DamageData& damageData)
{
    const Controller::Character::IDamageTarget* target = damageData.DamageTarget();
    // A hit without a damage target counts as an ordinary hit.
    SetHitMarkersColor(target && !target->IsAlive() ? m_KillColor : m_DefaultColor);
    SetActiveHitmarkers(true);
    // Two routines at once would both move the strokes, and the older one would hide them before
    // the newer had finished.
    if (m_animation.IsRunning()) {
        Engine::StopRoutine(m_animation);
    }
    m_animation = {};
    if (IsActiveAndEnabled()) {
        m_animation = Engine::StartRoutine(*this, DoAnimation());
    } else {
        SetActiveHitmarkers(false);   // a hidden HUD has nothing to animate
    }
}

void HitmarkerMonitor::SetActiveHitmarkers(bool active)
{
    for (Engine::Image* stroke : Strokes()) {
        if (stroke) {
            stroke->GetSceneObject().SetActive(active);
        }
    }
}

void HitmarkerMonitor::SetHitMarkersColor(const Engine::Color& color)
{
    for (Engine::Image* stroke : Strokes()) {
        if (stroke) {
            stroke->SetColor(color);
        }
    }
}

void HitmarkerMonitor::PositionSprite(Engine::RectTransform* stroke, float x, float y)
{
    if (stroke) {
        const Engine::Vec3 local = stroke->GetLocalPosition();
        stroke->SetLocalPosition({x, y, local.z});
    }
}

Engine::Vec2 HitmarkerMonitor::OffsetAt(float t) const
{
    // With the defaults, t = 0 gives 50 on both axes, 0.175 gives 37.5 and 0.35 gives 25. A
    // duration of zero yields the end position instead of dividing by zero.
    const float remaining = m_Duration > 0.0f ? 1.0f - t / m_Duration : 0.0f;
    return m_EndPosition + remaining * (m_StartPosition - m_EndPosition);
}

void HitmarkerMonitor::PlaceStrokes(const Engine::Vec2& p)
{
    const std::array<Engine::Image*, 4> strokes = Strokes();
    const float signs[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        if (strokes[i]) {
            PositionSprite(strokes[i]->GetRectTransform(), signs[i][0] * p.x, signs[i][1] * p.y);
        }
    }
}

Engine::Routine HitmarkerMonitor::DoAnimation()
{
    float t = 0.0f;
    // Places the strokes before adding the frame time, so the first placement is exactly the start
    // position. With a duration of zero the loop is skipped and the strokes are hidden at once.
    while (t < m_Duration) {
        PlaceStrokes(OffsetAt(t));
        t += Engine::World::Current().GetTime().deltaTime;
        co_await Engine::NextFrame();
    }
    SetActiveHitmarkers(false);
}

} // namespace Hud
