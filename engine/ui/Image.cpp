/*
 * Draws a sprite or flat colour as one rectangle, a cropped rectangle or a fan of triangles.
 * Populate sets the texture, fits the rectangle to the sprite's aspect if asked, and then picks
 * the shape from the type and fill settings. Partial fills cut the texture coordinates by the same
 * share as the area, so the picture is uncovered and not squeezed.
 */
#include "engine/ui/Image.h"

#include "engine/math/Math.h"
#include "engine/render/Texture.h"

#include <cmath>

namespace Engine {

void Image::SetFillAmount(float amount) { m_FillAmount = Math::Clamp01(amount); }

void Image::SetSprite(const Sprite* sprite)
{
    // Setting the same sprite again costs no new layout.
    if (m_Sprite.Get() != sprite) {
        m_Sprite = AssetRef<Sprite>(sprite);
        MarkLayoutDirty();
    }
}

bool Image::GetPreferredSize(Vec2& size) const
{
    if (!m_Sprite) {
        return false;
    }
    size = m_Sprite->GetPixelSize();
    return true;
}

namespace {
// A point of the unit square's border ([-1, 1]^2) in the direction of `degrees` (0 = +x,
// counter-clockwise), mapped to 0..1.
Vec2 SquareBorderPoint(float degrees)
{
    const float a = degrees * Math::Deg2Rad;
    Vec2 d(std::cos(a), std::sin(a));
    // Dividing by the larger component pushes the circle point out to the square: 45 degrees
    // becomes (1, 1) and maps to the corner (1, 1), 0 degrees maps to (1, 0.5). The larger one is
    // at least about 0.7, so it is never zero.
    const float m = std::max(std::abs(d.x), std::abs(d.y));
    d /= m;
    return d * 0.5f + Vec2(0.5f);
}

void RadialFill(UiGeometry& g, const Rect& rect, const Vec2& uvMin, const Vec2& uvMax, const Color& color,
                int origin, bool clockwise, float amount)
{
    // The sweep is done in the unit square and stretched to the rectangle, so a quarter fill
    // always reaches a corner whatever the aspect.
    static constexpr float OriginAngle[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
    // The mask keeps any origin inside the table, so 5 acts as 1.
    const float start = OriginAngle[origin & 3];
    const float sign = clockwise ? -1.0f : 1.0f;
    const float sweep = amount * 360.0f;
    auto toRect = [&](const Vec2& n) { return Vec2(rect.x + n.x * rect.width, rect.y + n.y * rect.height); };
    // The v axis is flipped because uvMin is the top of the image while n.y grows upwards.
    auto toUv = [&](const Vec2& n) { return Vec2(uvMin.x + n.x * (uvMax.x - uvMin.x), uvMax.y - n.y * (uvMax.y - uvMin.y)); };
    const Vec2 centre(0.5f, 0.5f);

    // Break the sweep at the corners (45 + 90k degrees) so every piece is a flat triangle.
    float travelled = 0.0f;
    Vec2 previous = SquareBorderPoint(start);
    // Half a clockwise dial from the top (90 degrees) sweeps 180 in steps of 45, 90 and 45, with
    // corners at 45 and -45 degrees, which makes three triangles.
    while (travelled < sweep) {
        const float at = start + sign * travelled;
        // Distance to the next corner in the sweep direction.
        const float rel = Math::Repeat(sign > 0.0f ? at - 45.0f : 45.0f - at, 90.0f);
        float step = 90.0f - rel;
        // On a corner, or a rounding error short of it, go on to the following one; otherwise tiny
        // steps would add slivers.
        if (step < 1e-3f) {
            step = 90.0f;
        }
        step = std::min(step, sweep - travelled);
        travelled += step;
        const Vec2 next = SquareBorderPoint(start + sign * travelled);
        const Vec2 points[3] = {toRect(centre), toRect(previous), toRect(next)};
        const Vec2 uvs[3] = {toUv(centre), toUv(previous), toUv(next)};
        g.AddTriangle(points, uvs, color);
        previous = next;
    }
}
} // namespace

void Image::Populate(UiGeometry& g, const Rect& area) const
{
    Vec2 uvMin(0.0f);
    Vec2 uvMax(1.0f);
    const Sprite* sprite = m_Sprite.Get();
    const Texture* texture = sprite ? sprite->GetTexture() : nullptr;
    if (texture) {
        sprite->GetUvRect(uvMin, uvMax);
    }
    g.SetTexture(texture);
    Rect rect = area;
    if (m_PreserveAspect && sprite) {
        const Vec2 size = sprite->GetPixelSize();
        if (size.x > 0.0f && size.y > 0.0f && rect.width > 0.0f && rect.height > 0.0f) {
            // The smaller ratio fits both ways: a 100 x 50 sprite in 200 x 200 scales by 2 to 200
            // x 100 and is centred with 50 free above and below.
            const float scale = std::min(rect.width / size.x, rect.height / size.y);
            const Vec2 fitted = size * scale;
            rect = {rect.x + (rect.width - fitted.x) * 0.5f, rect.y + (rect.height - fitted.y) * 0.5f, fitted.x, fitted.y};
        }
    }
    const Color color = GetDrawColor();
    if (m_Type == ImageType::Simple || m_FillAmount >= 1.0f) {
        g.AddRect(rect, uvMin, uvMax, color);
        return;
    }
    // m_FillAmount is public and can be written past SetFillAmount, so it is clamped again here.
    const float amount = Math::Clamp01(m_FillAmount);
    if (amount <= 0.0f) {
        return;
    }
    switch (m_FillMethod) {
    case FillMethod::Horizontal: {
        const float w = rect.width * amount;
        const float du = (uvMax.x - uvMin.x) * amount;
        if (m_FillOrigin == 1) {
            g.AddRect({rect.x + rect.width - w, rect.y, w, rect.height}, Vec2(uvMax.x - du, uvMin.y), uvMax, color);
        } else {
            g.AddRect({rect.x, rect.y, w, rect.height}, uvMin, Vec2(uvMin.x + du, uvMax.y), color);
        }
        break;
    }
    case FillMethod::Vertical: {
        const float h = rect.height * amount;
        const float dv = (uvMax.y - uvMin.y) * amount;
        if (m_FillOrigin == 1) {
            // Filling from the top keeps the upper part of the image, which starts at uvMin.y
            // because v runs downwards.
            g.AddRect({rect.x, rect.y + rect.height - h, rect.width, h}, uvMin, Vec2(uvMax.x, uvMin.y + dv), color);
        } else {
            g.AddRect({rect.x, rect.y, rect.width, h}, Vec2(uvMin.x, uvMax.y - dv), uvMax, color);
        }
        break;
    }
    case FillMethod::Radial360:
        RadialFill(g, rect, uvMin, uvMax, color, m_FillOrigin, m_FillClockwise, amount);
        break;
    }
}

} // namespace Engine
