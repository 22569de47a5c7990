#pragma once
// LayerCollisionMatrix: which of the 32 layers collide with which. Authored as a data asset that
// lists the pairs that do NOT collide (everything else does):
//
//   assets/Physics/LayerCollisionMatrix.json
//   {"type": "LayerCollisionMatrix", "m_IgnoredPairs": [[20, 21]]}
//
//   physicsWorld.SetLayerCollisionMatrix(*AssetStore::Main().Load<LayerCollisionMatrix>(
//       LayerCollisionMatrix::AssetPath));
//
// The matrix filters contacts (and so contact callbacks) only; queries use their own layer mask.
#include "engine/data/DataAsset.h"
#include "engine/math/Types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class LayerCollisionMatrix final : public DataAsset {
public:
    static constexpr const char* AssetPath = "Physics/LayerCollisionMatrix";

    std::vector<IVec2> m_IgnoredPairs;

    // Row i holds the layers that layer i collides with. Pairs naming a layer outside 0..31 are
    // skipped with an error in the log.
    std::array<std::uint32_t, 32> BuildMasks() const;
    // The asset validator's check: one problem per pair naming a layer outside 0..31.
    void Validate(std::vector<std::string>& problems) const;
};

} // namespace Engine
