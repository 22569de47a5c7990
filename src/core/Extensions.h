#pragma once
// Small helpers on layer masks and scene-node children.
//
//   if (CommonExtensions::ContainsLayer(m_HitMask, hit.layer)) ...
//   TransformExtensions::DestroyChildren(m_Rows);            // at the end of the frame
//   TransformExtensions::DestroyChildrenImmediate(m_Rows);   // at once
//
// A layer is taken modulo 32 (its low five bits), so any int names one of the 32 bits.
#include <cstdint>
#include <span>

namespace Engine {
class Transform;
}

namespace Corekit {

struct CommonExtensions {
    static constexpr bool ContainsLayer(std::uint32_t mask, int layer)
    {
        return (mask & (std::uint32_t{1} << (static_cast<unsigned>(layer) & 31u))) != 0;
    }
    // True for an empty list.
    static constexpr bool ContainsAllLayers(std::uint32_t mask, std::span<const int> layers)
    {
        for (const int layer : layers) {
            if (!ContainsLayer(mask, layer)) {
                return false;
            }
        }
        return true;
    }
};

struct TransformExtensions {
    // Destroys the object of every direct child at the end of the frame.
    static void DestroyChildren(Engine::Transform& parent);
    // Destroys the object of the first child at once, while there are children.
    static void DestroyChildrenImmediate(Engine::Transform& parent);
};

} // namespace Corekit
