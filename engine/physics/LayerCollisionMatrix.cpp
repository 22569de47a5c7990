#include "engine/physics/LayerCollisionMatrix.h"

#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/Log.h"

namespace Engine {

std::array<std::uint32_t, 32> LayerCollisionMatrix::BuildMasks() const
{
    std::array<std::uint32_t, 32> masks;
    masks.fill(LayerMask::All);
    for (const IVec2& pair : m_IgnoredPairs) {
        if (pair.x < 0 || pair.x > 31 || pair.y < 0 || pair.y > 31) {
            Log::Error("{}: ignored layer pair [{}, {}] names a layer outside 0..31; skipped", GetAssetPath(), pair.x,
                       pair.y);
            continue;
        }
        masks[static_cast<std::size_t>(pair.x)] &= ~LayerMask::Of(pair.y);
        masks[static_cast<std::size_t>(pair.y)] &= ~LayerMask::Of(pair.x);
    }
    return masks;
}

} // namespace Engine
