#pragma once
// HumanBone: the humanoid bone set every character skeleton maps onto (see Avatar).
//
// Clips animate human bones, not object names, so one clip set drives every skin whose avatar
// maps these bones to its own transforms:
//
//   Transform* head = animator.GetBoneTransform(HumanBone::Head);   // null when not mapped
//
// The values are dense (0 .. HumanBoneCount-1) so that per-bone data lives in plain arrays.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Engine {

enum class HumanBone : std::uint8_t {
    Hips,
    Spine,
    Chest,
    UpperChest,
    Neck,
    Head,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    LeftToes,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    RightToes,
};

inline constexpr std::size_t HumanBoneCount = 22;

inline constexpr std::size_t IndexOf(HumanBone bone) { return static_cast<std::size_t>(bone); }
inline constexpr bool IsValid(HumanBone bone) { return IndexOf(bone) < HumanBoneCount; }

// "LeftUpperArm"; "?" for a value outside the set.
std::string_view HumanBoneName(HumanBone bone);

// One bit per human bone (layer masks).
using HumanBoneMask = std::uint32_t;
static_assert(HumanBoneCount <= 32);
inline constexpr HumanBoneMask AllHumanBones = (HumanBoneMask{1} << HumanBoneCount) - 1;
inline constexpr HumanBoneMask MaskOf(HumanBone bone) { return HumanBoneMask{1} << IndexOf(bone); }

} // namespace Engine
