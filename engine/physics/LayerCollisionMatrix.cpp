/*
 * Turns the authored list of ignored layer pairs into one collision mask per layer, and reports
 * pairs that name no valid layer.
 */
#include "engine/physics/LayerCollisionMatrix.h"

#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/Log.h"

#include <fmt/format.h>

namespace Engine {

namespace {
bool IsLayer(int layer) { return layer >= 0 && layer <= 31; }
}

// Starts with every layer colliding and clears both directions, which keeps the matrix symmetric:
// [20, 21] removes layer 21 from row 20 and layer 20 from row 21.
std::array<std::uint32_t, 32> LayerCollisionMatrix::BuildMasks() const
{
    std::array<std::uint32_t, 32> masks;
    masks.fill(LayerMask::All);
    for (const IVec2& pair : m_IgnoredPairs) {
        if (!IsLayer(pair.x) || !IsLayer(pair.y)) {
            Log::Error("{}: ignored layer pair [{}, {}] names a layer outside 0..31; skipped", GetAssetPath(), pair.x,
                       pair.y);
            // Must skip before the indexing below, where -1 or 32 would fall outside the array.
            continue;
        }
        masks[static_cast<std::size_t>(pair.x)] &= ~LayerMask::Of(pair.y);
        masks[static_cast<std::size_t>(pair.y)] &= ~LayerMask::Of(pair.x);
    }
    return masks;
}

void LayerCollisionMatrix::Validate(std::vector<std::string>& problems) const
{
    for (std::size_t i = 0; i < m_IgnoredPairs.size(); ++i) {
        const IVec2& pair = m_IgnoredPairs[i];
        if (!IsLayer(pair.x) || !IsLayer(pair.y)) {
            problems.push_back(fmt::format("LayerCollisionMatrix: m_IgnoredPairs[{}] = [{}, {}] names a layer outside 0..31",
                                           i, pair.x, pair.y));
        }
    }
}

} // namespace Engine
