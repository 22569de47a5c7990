#pragma once
// ShootableWeaponModel: the numbers of one hitscan firearm (a weapon data asset).
//
//   {"type": "ShootableWeaponModel", "m_FireCount": 6, "m_DamageAmount": 12, "m_FireRate": 0.8,
//    "m_Spread": 40, "m_ClipSize": 6, "m_ReloadType": "Single", "m_ReloadDuration": 0.5, ...}
//
// The validator refuses a model with fewer than one ray per shot or round per clip, or a fire
// interval that is not positive.
#include "src/items/ItemModel.h"

#include "engine/data/Template.h"

#include <string>
#include <vector>

namespace Controller::Items::Weapons {

enum class ReloadClipType : int {
    Full = 0,     // a reload fills the clip as far as the reserve allows
    Single = 1,   // a reload adds one round
};

class ShootableWeaponModel : public WeaponModel {
public:
    int m_FireCount = 1;                 // rays per shot
    int m_DamageAmount = 10;             // per ray per health hit
    float m_FireRate = 0.1f;             // least seconds from one shot to the next
    float m_Spread = 0.01f;              // deviation length is uniform in [0, m_Spread / 360]
    int m_ClipSize = 10;
    float m_ResetFireDelay = 0.25f;      // seconds after a shot until the slot's state resets
    ReloadClipType m_ReloadType = ReloadClipType::Full;
    // How long one animated reload takes when no clip's event ends it (see Reload).
    float m_ReloadDuration = 1.0f;
    Engine::AssetRef<ItemModel> m_ConsumableModel;   // ammunition; none: an unlimited reserve

    int FireCount() const { return m_FireCount; }
    int DamageAmount() const { return m_DamageAmount; }
    float FireRate() const { return m_FireRate; }
    float Spread() const { return m_Spread; }
    int ClipSize() const { return m_ClipSize; }
    float ResetFireDelay() const { return m_ResetFireDelay; }
    ReloadClipType ReloadType() const { return m_ReloadType; }
    float ReloadDuration() const { return m_ReloadDuration; }
    const ItemModel* ConsumableModel() const { return m_ConsumableModel.Get(); }

    void Validate(std::vector<std::string>& problems) const;
};

} // namespace Controller::Items::Weapons
