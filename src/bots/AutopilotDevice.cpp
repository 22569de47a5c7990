/*
 * Plays the local player by writing axes and buttons into the input frame, as if a person held the
 * controls. Each frame Fill gathers the player's state, asks the brain for an intent, and turns
 * that into stick values, a view turn and three buttons. When the player is missing, dead or has
 * input disabled, the buttons are released and the brain is reset once; the next life starts by
 * checking the skill profile.
 */
#include "src/bots/AutopilotDevice.h"

#include "src/bots/BotSkill.h"
#include "src/character/Health.h"
#include "src/character/PlayerCharacter.h"
#include "src/character/input/ILookSource.h"
#include "src/character/locomotion/CharacterLocomotion.h"
#include "src/game/RoundCharacter.h"
#include "src/weapons/CharacterItemHandler.h"
#include "src/weapons/ShootableWeapon.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

namespace Controller::Bots {

using Engine::Vec2;
using Engine::Vec3;

namespace {

// Same order as ButtonIndex, which indexes both this table and m_held.
constexpr const char* ButtonNames[] = {"Fire1", "Reload", "Sprint"};
enum ButtonIndex { Fire = 0, Reload = 1, Sprint = 2 };

// Degrees below the horizon (the camera's pitch sign).
float PitchOf(const Vec3& direction)
{
    // Rounding can push a unit vector's y just past 1, where asin gives NaN. Straight down, y =
    // -1, comes out as 90.
    const float y = std::clamp(Engine::Math::Normalized(direction).y, -1.0f, 1.0f);
    return -std::asin(y) * Engine::Math::Rad2Deg;
}

bool ClipEmpty(const Character::BaseCharacter& character)
{
    const auto* handler = character.ItemHandler<Items::CharacterItemHandler>();
    const auto* weapon = handler ? dynamic_cast<const Items::Weapons::ShootableWeapon*>(handler->HeldActionItem(0)) : nullptr;
    // No handler, an empty hand or an item that is no ShootableWeapon all give false, so they
    // never ask for a reload.
    return weapon && weapon->ClipRemaining() <= 0;
}

} // namespace

// Closes a share of the remaining angle each frame, so the turn slows as it nears the goal: 40
// degrees off at rate 5 and 0.02 s gives a share of 0.1, or 4 degrees. Within snapAngle the whole
// rest is turned at once.
Vec2 AutopilotLookStep(const Vec3& look, const Vec3& desired, float turnRate, float snapAngle, float frameSeconds)
{
    const Vec3 flatLook(look.x, 0.0f, look.z);
    const Vec3 flatDesired(desired.x, 0.0f, desired.z);
    // A view straight up or down has no heading, so only pitch changes then.
    const float yaw = Engine::Math::SqrMagnitude(flatLook) > 1e-8f && Engine::Math::SqrMagnitude(flatDesired) > 1e-8f
                          ? Engine::Math::SignedAngle(flatLook, flatDesired, Engine::Math::Up)
                          : 0.0f;
    const float pitch = PitchOf(desired) - PitchOf(look);
    const float share = Engine::Math::Angle(look, desired) <= snapAngle ? 1.0f : std::clamp(turnRate * frameSeconds, 0.0f, 1.0f);
    // PitchOf grows downward, so the sign flips: a goal 10 degrees above a level view gives +10.
    return Vec2(yaw * share, -pitch * share);
}

// Splits a world move into sideways and forward parts relative to the view. Looking along +z, a
// move of +x gives (1, 0).
Vec2 AutopilotStick(const Vec3& look, const Vec3& move)
{
    const Vec3 flat(look.x, 0.0f, look.z);
    if (Engine::Math::SqrMagnitude(flat) < 1e-8f) {
        return Vec2(0.0f);
    }
    const Vec3 forward = Engine::Math::Normalized(flat);
    const Vec3 right = Engine::Math::Cross(Engine::Math::Up, forward);
    return Vec2(Engine::Math::Dot(move, right), Engine::Math::Dot(move, forward));
}

AutopilotDevice::AutopilotDevice(std::uint64_t seed) : m_brain(seed) {}

void AutopilotDevice::ApplySkill(const BotSkillProfile& profile)
{
    m_brain.ApplySkill(profile);
    m_turnRate = profile.m_AimRotationSpeed;
    m_snapAngle = profile.m_InstantRotationAngle;
    // Kept so Fill can tell by address whether another profile is in use; a profile edited in
    // place is not applied again.
    m_skill = &profile;
}

void AutopilotDevice::Press(Engine::InputFrame& platform, int index, bool held)
{
    const int slot = platform.FindButton(ButtonNames[index]);
    const bool wasHeld = m_held[index] != 0;
    // Recorded even if the frame has no such button. Call this every frame, also with false, since
    // Advance needs the previous state beside the new one.
    m_held[index] = held ? 1 : 0;
    if (slot >= 0) {
        platform.SetButtons(static_cast<std::size_t>(slot), Engine::InputFrame::Advance(wasHeld, held, false));
    }
}

void AutopilotDevice::Fill(Engine::InputFrame& platform, float frameSeconds)
{
    Character::PlayerCharacter* player = Character::PlayerCharacter::Local();
    Game::RoundCharacter* self = player ? player->GetSceneObject().GetComponent<Game::RoundCharacter>() : nullptr;
    const Character::CharacterHealth* health = player ? player->Health() : nullptr;
    const Character::CharacterLocomotion* locomotion = player ? player->Locomotion() : nullptr;
    const Character::ILookSource* lookSource = locomotion ? locomotion->LookSource() : nullptr;
    // A non-null `self` implies a non-null `player`, so the last call is reached only with a
    // player.
    const bool alive = self && health && health->IsAlive() && lookSource && player->IsInputEnabled();
    if (!alive) {
        if (m_thinking) {
            m_brain.Reset();
            m_thinking = false;
        }
        // Without this a button held at death would stay down.
        for (int i = 0; i < 3; ++i) Press(platform, i, false);
        return;
    }
    if (!m_thinking) {
        // Each life starts with the skill in use now (the menu may have changed it); a missing
        // profile was reported by the store, and the last numbers stand.
        const BotSkillProfile* profile = BotSkillProfile::Current();
        if (profile && profile != m_skill) {
            ApplySkill(*profile);
        }
        m_thinking = true;
    }
    const Vec3 eye = lookSource->GetLookPosition();
    const Vec3 look = lookSource->GetLookDirection();
    const AutopilotIntent& intent = m_brain.Think(*self, eye, look, ClipEmpty(*player), Engine::Time::Now());

    const Vec2 stick = AutopilotStick(look, intent.move);
    // Starting from the current look means no turn when there is nothing to aim at and nowhere to
    // walk.
    Vec3 desired = look;
    if (intent.aim) {
        desired = intent.aimPoint - eye;
    } else if (Engine::Math::SqrMagnitude(intent.move) > 1e-6f) {
        desired = intent.move;   // along the way, level
    }
    const Vec2 turn = AutopilotLookStep(look, desired, m_turnRate, m_snapAngle, frameSeconds);
    const auto setAxis = [&platform](const char* name, float value) {
        const int slot = platform.FindAxis(name);
        if (slot >= 0) platform.SetAxis(static_cast<std::size_t>(slot), value);
    };
    setAxis("Horizontal", stick.x);
    setAxis("Vertical", stick.y);
    setAxis("Mouse X", turn.x);
    setAxis("Mouse Y", turn.y);
    Press(platform, Fire, intent.fire);
    Press(platform, Reload, intent.reload);
    Press(platform, Sprint, intent.run);
}

} // namespace Controller::Bots
