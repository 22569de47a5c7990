/*
 * Names a bone by using its enum value as a table index, so the table must follow the order of
 * HumanBone.
 */
#include "engine/animation/HumanBone.h"

#include <array>

namespace Engine {

std::string_view HumanBoneName(HumanBone bone)
{
    // A bone added to the enum and HumanBoneCount but not here still compiles, and its name is
    // then empty.
    static constexpr std::array<std::string_view, HumanBoneCount> Names = {
        "Hips",          "Spine",         "Chest",         "UpperChest",    "Neck",         "Head",
        "LeftShoulder",  "LeftUpperArm",  "LeftLowerArm",  "LeftHand",      "RightShoulder", "RightUpperArm",
        "RightLowerArm", "RightHand",     "LeftUpperLeg",  "LeftLowerLeg",  "LeftFoot",     "LeftToes",
        "RightUpperLeg", "RightLowerLeg", "RightFoot",     "RightToes",
    };
    return IsValid(bone) ? Names[IndexOf(bone)] : std::string_view("?");
}

} // namespace Engine
