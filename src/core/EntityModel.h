#pragma once
// EntityModel: base of the named data assets the player sees (item and weapon models).
//
//   if (model->Equals(*other)) ...          // same asset name
//   label.SetText(model->Title());
//   image.SetSprite(model->Sprite());       // its icon, null when none is authored
//
// Id is the asset's file name ("Rifle" for Weapons/Rifle), so a copy of an asset in another
// folder is the same entity.
#include "engine/data/DataAsset.h"
#include "engine/ui/Sprite.h"

#include <string>

namespace Core {

class EntityModel : public Engine::DataAsset {
public:
    std::string m_Title;                         // authored
    Engine::AssetRef<Engine::Sprite> m_Sprite;   // authored: {"asset": "Icons/Rifle"}

    std::string Id() const { return GetName(); }
    const std::string& Title() const { return m_Title; }
    const Engine::Sprite* Sprite() const { return m_Sprite.Get(); }
    // Replaces the icon (a shop or skin screen may dress a model at run time).
    void SetIcon(const Engine::Sprite* sprite) { m_Sprite = Engine::AssetRef<Engine::Sprite>(sprite); }
    bool Equals(const EntityModel& other) const { return Id() == other.Id(); }
};

} // namespace Core
