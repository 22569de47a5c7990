#pragma once
// Avatar: a skeleton description that maps human bones to the names of a model's bone objects.
//
//   { "type": "Avatar", "m_Bones": [ { "m_Bone": "Hips", "m_Name": "pelvis" },
//                                    { "m_Bone": "Spine", "m_Name": "spine_01" }, ... ] }
//
// An Animator binds each mapped bone to the first object of that name below its own object
// (active objects first), so a skin model carries its avatar and the character's animator
// rebinds to it after a swap. Bones left out are simply not animated.
#include "engine/animation/HumanBone.h"
#include "engine/core/Reflected.h"
#include "engine/data/DataAsset.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct AvatarBone : Reflected {
    HumanBone m_Bone = HumanBone::Hips;
    std::string m_Name;
};

class Avatar : public DataAsset {
public:
    std::vector<AvatarBone> m_Bones;

    // The object name mapped to `bone` (the last mapping wins); empty when not mapped.
    std::string_view GetBoneName(HumanBone bone) const;
    // Authoring problems (duplicate bones, empty names), appended.
    void Validate(std::vector<std::string>& problems) const;
};

} // namespace Engine
