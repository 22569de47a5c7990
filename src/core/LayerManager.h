#pragma once
// LayerManager: the game's named layers, and the mask of layers that count as solid ground.
//
//   object.SetLayer(LayerManager::OverlayLayer);          // first-person items
//   physics.Raycast(ray, hit, distance, LayerManager::SolidObjectLayers);
#include <cstdint>

namespace Controller::Utils {

struct LayerManager {
    static constexpr int DefaultLayer = 0;        // scenery, third-person items
    static constexpr int TransparentFXLayer = 1;
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr int WaterLayer = 4;
    static constexpr int UILayer = 5;
    static constexpr int OverlayLayer = 6;        // first-person items, drawn by the overlay camera
    static constexpr int CharacterLayer = 20;
    static constexpr int PhysicsLayer = 21;

    // Every layer except IgnoreRaycast, Water and UI.
    static constexpr std::uint32_t SolidObjectLayers =
        ~((std::uint32_t{1} << IgnoreRaycastLayer) | (std::uint32_t{1} << WaterLayer) | (std::uint32_t{1} << UILayer));
    static_assert(static_cast<std::int32_t>(SolidObjectLayers) == -53);
};

// Collision skin kept between characters and what they touch.
struct PhysicsUtils {
    static constexpr float SkinWidth = 0.08f;
};

} // namespace Controller::Utils
