#pragma once
// EntityModel: base of the named data assets the player sees (item and weapon models).
//
//   if (model->Equals(*other)) ...          // same asset name
//   label.SetText(model->Title());
//
// Id is the asset's file name ("Rifle" for Weapons/Rifle). The icon (m_Sprite) joins when the
// UI layer has a sprite asset type.
#include "engine/data/DataAsset.h"

#include <string>

namespace Core {

class EntityModel : public Engine::DataAsset {
public:
    std::string m_Title;   // authored

    std::string Id() const { return GetName(); }
    const std::string& Title() const { return m_Title; }
    bool Equals(const EntityModel& other) const { return Id() == other.Id(); }
};

} // namespace Core
