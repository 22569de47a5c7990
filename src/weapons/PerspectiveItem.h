#pragma once
// PerspectiveItem: the root of every equippable item's template. The item handler clones it
// into a hand slot; it says which animation id the slot shows, how the item sits under its
// attach point, where the first-person arms go while it is held, and where the hands grip it.
//
//   "components": [{"type": "PerspectiveItem", "m_AnimationId": 1,
//                   "m_SpawnData": {"m_LocalSpawnPosition": [0, 0, 0.2]}}, {"type": "ShootableWeapon"}]
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflected.h"
#include "engine/math/Types.h"

namespace Controller::Items {

// Local poses (Euler angles in degrees) of the item under its attach point, and of the
// first-person arms while the item is held in first person.
struct PerspectiveItemSpawnData : Engine::Reflected {
    Engine::Vec3 m_LocalSpawnPosition{0.0f};
    Engine::Vec3 m_LocalSpawnRotation{0.0f};
    Engine::Vec3 m_FirstPersonHandsPosition{0.0f};
    Engine::Vec3 m_FirstPersonHandsRotation{0.0f};
};

// Hand and elbow goals inside the item, for the hands' IK (any may be absent).
struct PerspectiveItemIKData : Engine::Reflected {
    Engine::Ref<Engine::Transform> m_LeftHandIKTarget;
    Engine::Ref<Engine::Transform> m_LeftHandIKHint;
    Engine::Ref<Engine::Transform> m_RightHandIKTarget;
    Engine::Ref<Engine::Transform> m_RightHandIKHint;
};

class PerspectiveItem : public Engine::Component {
public:
    int m_AnimationId = 0;
    PerspectiveItemSpawnData m_SpawnData;
    PerspectiveItemIKData m_IKData;

    int AnimationId() const { return m_AnimationId; }
    const PerspectiveItemSpawnData& SpawnData() const { return m_SpawnData; }
    const PerspectiveItemIKData& IKData() const { return m_IKData; }
};

} // namespace Controller::Items
