#pragma once
// Damage indicators: a marker on a ring around the screen centre that points at whoever hurt
// the local player.
//
//   {"type": "DamageIndicatorMonitor", "m_IndicatorTemplate": {"template": "UI/DamageIndicator"},
//    "m_IndicatorOffset": 150}
//
// DamageIndicatorMonitor, on the ring's object (its centre is the ring's centre):
// - A hit ("OnCharacterDamage" on the player) whose originator has an owner, and a direction
//   unless m_AlwaysShowIndicator, shows an indicator at the attacker's angle: one from the pool,
//   parented to the ring. A hit within m_IndicatorAngleThreshold degrees of an indicator on
//   screen refreshes that one instead.
// - The angle is SignedAngle(player − attacker point, player forward, up): 0 straight behind
//   (the bottom of the ring), ±180 straight ahead (the top). The attacker point is the
//   attacker's current position (m_FollowAttacker; the recorded hit position otherwise, and for
//   hits the player dealt itself), raised by the hit's height in the attacker's space.
// - Every frame each indicator is turned and placed at its attacker's angle; it is fully opaque
//   for m_IndicatorVisiblityTime after its last refresh, fades over m_IndicatorFadeTime, and
//   goes back to the pool then, at once when its attacker is destroyed, and all of them when
//   the player revives.
// - m_PreparedIndicators are cloned under the ring before the first frame and handed to the
//   pool, so that a fight's first hits clone nothing.
// - Without a camera on the camera controller at attach time it logs an error and shows nothing.
#include "src/character/DamageData.h"
#include "src/hud/CharacterMonitor.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/data/Template.h"
#include "engine/math/Types.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace Engine {
class Camera;
}

namespace Hud {

class DamageIndicator : public Engine::Component {
public:
    Engine::Transform* Attacker() const { return m_attacker.Get(); }
    const Engine::Vec3& Position() const { return m_position; }
    float Angle() const { return m_angle; }
    void SetAngle(float angle) { m_angle = angle; }
    double DisplayTime() const { return m_displayTime; }
    void SetDisplayTime(double time) { m_displayTime = time; }
    Engine::RectTransform* RectTransform() const { return m_rectTransform.Get(); }
    Engine::Image* Image() const { return m_image.Get(); }

    void Initialize(Engine::Transform* attacker, const Engine::Vec3& position);

    void OnCreate() override;

private:
    Engine::Ref<Engine::Transform> m_attacker;
    Engine::Vec3 m_position{0.0f};
    float m_angle = 0.0f;
    double m_displayTime = 0.0;
    Engine::Ref<Engine::RectTransform> m_rectTransform;
    Engine::Ref<Engine::Image> m_image;
};

class DamageIndicatorMonitor : public CharacterMonitor {
public:
    bool m_AlwaysShowIndicator = false;
    bool m_FollowAttacker = true;
    Engine::TemplateRef m_IndicatorTemplate;   // root carries a DamageIndicator
    float m_IndicatorAngleThreshold = 20.0f;   // degrees
    float m_IndicatorOffset = 50.0f;           // ring radius, HUD units
    float m_IndicatorVisiblityTime = 2.0f;     // seconds
    float m_IndicatorFadeTime = 1.0f;          // seconds
    int m_PreparedIndicators = 0;              // cloned before the first frame, waiting in the pool

    // On screen, oldest first.
    const std::vector<Engine::Ref<DamageIndicator>>& ActiveIndicators() const { return m_activeIndicators; }

    void OnCharacterDamage(const Controller::Character::DamageData& damageData);
    void OnCharacterRevive();
    void UpdateIndicator(DamageIndicator& indicator);
    // The signed angle around the player of the attacker point for `attacker` and a recorded
    // hit position.
    float AttackerAngle(const Engine::Transform& attacker, const Engine::Vec3& damagePosition) const;

    void OnAttachCharacter(Controller::Character::BaseCharacter* character) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void Remove(std::size_t index);

    Engine::Ref<Engine::Camera> m_camera;
    Engine::Ref<Engine::Transform> m_characterTransform;
    std::vector<Engine::Ref<DamageIndicator>> m_activeIndicators;
};

} // namespace Hud
