#pragma once
// Image: a sprite (or a flat colour) filling its rectangle, optionally only in part.
//
//   {"type": "Image", "m_Sprite": {"asset": "Icons/Coin"}, "m_PreserveAspect": true}
//   {"type": "Image", "m_Color": "#40D040", "m_Type": "Filled", "m_FillMethod": "Horizontal",
//    "m_FillAmount": 0.75}                                              // a health bar
//   {"type": "Image", "m_Type": "Filled", "m_FillMethod": "Radial360", "m_FillOrigin": 2}   // a dial
//
// Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom,
// 1 right, 2 top, 3 left (sweeping clockwise unless m_FillClockwise is false).
#include "engine/data/DataAsset.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace Engine {

enum class ImageType : std::uint8_t { Simple, Filled };
enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    AssetRef<Sprite> m_Sprite;
    ImageType m_Type = ImageType::Simple;
    FillMethod m_FillMethod = FillMethod::Horizontal;
    int m_FillOrigin = 0;
    float m_FillAmount = 1.0f;
    bool m_FillClockwise = true;
    bool m_PreserveAspect = false;

    const Sprite* GetSprite() const { return m_Sprite.Get(); }
    void SetSprite(const Sprite* sprite);   // a new sprite may size the element anew
    float GetFillAmount() const { return m_FillAmount; }
    void SetFillAmount(float amount);   // clamped to 0..1

    void Populate(UiGeometry& geometry, const Rect& rect) const override;
    bool GetPreferredSize(Vec2& size) const override;
};

} // namespace Engine
