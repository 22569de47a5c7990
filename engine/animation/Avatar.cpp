/*
 * Answers name lookups and reports authoring problems by walking m_Bones in list order, changing
 * nothing.
 */
#include "engine/animation/Avatar.h"

namespace Engine {

std::string_view Avatar::GetBoneName(HumanBone bone) const
{
    // The scan runs to the end so a later duplicate overwrites an earlier match. The view points
    // into m_Bones and must not outlive that string.
    std::string_view name;
    for (const AvatarBone& b : m_Bones) {
        if (b.m_Bone == bone) {
            name = b.m_Name;
        }
    }
    return name;
}

void Avatar::Validate(std::vector<std::string>& problems) const
{
    const std::string label = GetAssetPath().empty() ? std::string("Avatar") : GetAssetPath();
    HumanBoneMask seen = 0;
    for (std::size_t i = 0; i < m_Bones.size(); ++i) {
        const AvatarBone& b = m_Bones[i];
        const std::string where = label + ": bone " + std::to_string(i) + " (" + std::string(HumanBoneName(b.m_Bone)) + ")";
        // Skipping the rest keeps an out-of-range value away from MaskOf, where its index could
        // exceed the mask's 32 bits.
        if (!IsValid(b.m_Bone)) {
            problems.push_back(where + ": not a human bone");
            continue;
        }
        if (b.m_Name.empty()) {
            problems.push_back(where + ": no object name");
        }
        if (seen & MaskOf(b.m_Bone)) {
            problems.push_back(where + ": mapped twice; the last mapping wins");
        }
        seen |= MaskOf(b.m_Bone);
    }
}

} // namespace Engine
