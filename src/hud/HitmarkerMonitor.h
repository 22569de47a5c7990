#pragma once
// HitmarkerMonitor: four strokes around the crosshair when the local player's shot lands. They
// close in from m_StartPosition to m_EndPosition over m_Duration and vanish; white for a hit,
// red when the target is left dead. A new hit restarts the animation from the start.
//
//   {"type": "HitmarkerMonitor", "m_TopLeft": {"ref": "hitTL", "component": "Image"}, ...}
//
// Stroke offsets are (±p.x, ±p.y) from the centre: top-left (−x, +y), top-right (+x, +y),
// bottom-left (−x, −y), bottom-right (+x, −y).
#include "src/character/DamageData.h"
#include "src/hud/CharacterMonitor.h"

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/math/Types.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <array>

namespace Hud {

class HitmarkerMonitor : public CharacterMonitor {
public:
    Engine::Ref<Engine::Image> m_TopLeft;   // the four strokes
    Engine::Ref<Engine::Image> m_TopRight;
    Engine::Ref<Engine::Image> m_BottomLeft;
    Engine::Ref<Engine::Image> m_BottomRight;
    Engine::Color m_DefaultColor{1.0f, 1.0f, 1.0f, 1.0f};
    Engine::Color m_KillColor{1.0f, 0.0f, 0.0f, 1.0f};
    float m_Duration = 0.35f;
    Engine::Vec2 m_StartPosition{50.0f, 50.0f};
    Engine::Vec2 m_EndPosition{25.0f, 25.0f};

    void OnCharacterOriginateDamage(const Controller::Character::DamageData& damageData);
    void SetActiveHitmarkers(bool active);
    void SetHitMarkersColor(const Engine::Color& color);
    static void PositionSprite(Engine::RectTransform* stroke, float x, float y);
    // The strokes' offset t seconds into the animation.
    Engine::Vec2 OffsetAt(float t) const;
    bool IsAnimating() const { return m_animation.IsRunning(); }

    void OnAttachCharacter(Controller::Character::BaseCharacter* character) override;
    void OnCreate() override;
    // The animation stops with the HUD: the strokes go with it rather than freeze.
    void OnDisable() override { SetActiveHitmarkers(false); }

private:
    Engine::Routine DoAnimation();
    void PlaceStrokes(const Engine::Vec2& offset);
    std::array<Engine::Image*, 4> Strokes() const;

    Engine::RoutineHandle m_animation;
};

} // namespace Hud
