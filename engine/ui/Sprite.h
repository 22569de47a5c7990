#pragma once
// Sprite: a picture for UI images, the whole of a PNG or a region of an atlas.
//
//   assets/Icons/Coin.json:   {"type": "Sprite", "m_Texture": "Textures/Coin.png"}
//   assets/Icons/Rifle.json:  {"type": "Sprite", "m_Texture": "Textures/Weapons.png", "m_Rect": [0, 0, 128, 64]}
//
// m_Rect is x, y, width, height in pixels from the image's top-left corner; a zero size takes
// the whole image. The image loads on first use (any thread) and stays loaded.
#include "engine/data/DataAsset.h"
#include "engine/math/Types.h"

#include <atomic>
#include <string>

namespace Engine {

class Texture;

class Sprite : public DataAsset {
public:
    std::string m_Texture;   // image path under the asset root
    Vec4 m_Rect{0.0f};

    Sprite() = default;
    // A sprite over an existing texture (made by code; the texture must outlive it).
    Sprite(const Texture* texture, const Vec4& rect);

    // Null when the image is missing (logged once by the texture cache).
    const Texture* GetTexture() const;
    Vec2 GetPixelSize() const;
    // uv of the top-left and bottom-right corners (v = 0 is the image's top row).
    void GetUvRect(Vec2& uvMin, Vec2& uvMax) const;

private:
    mutable std::atomic<const Texture*> m_loadedTexture{nullptr};
    mutable std::atomic<bool> m_resolved{false};
};

} // namespace Engine
