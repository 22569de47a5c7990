#pragma once
// Graphic: base of everything a canvas draws (Image, Text).
//
// A graphic fills its object's RectTransform. Its colour is m_Color times a tint that
// selectables (buttons, toggles) set for their hover/pressed/disabled states, so game code owns
// m_Color and widgets never overwrite it. m_RaycastTarget graphics are what pointers hit.
//
// A new kind of graphic overrides Populate (triangles in its own rectangle's space) and,
// when it has a natural size, GetPreferredSize.
#include "engine/core/Component.h"
#include "engine/math/Types.h"
#include "engine/ui/Rect.h"

namespace Engine {

class DrawList2D;
class RectTransform;
class Texture;

// Writes a graphic's triangles into the frame's draw list, mapping its local space to screen
// pixels.
class UiGeometry {
public:
    // Only the xy part of the matrix matters: the UI is flat.
    UiGeometry(DrawList2D& list, const Mat4& localToScreen, float alpha)
        : m_list(list), m_x(localToScreen[0][0], localToScreen[0][1]), m_y(localToScreen[1][0], localToScreen[1][1]),
          m_origin(localToScreen[3][0], localToScreen[3][1]), m_alpha(alpha)
    {
    }

    void SetTexture(const Texture* texture);
    // uvMin is the top-left corner of the image region, uvMax the bottom-right.
    void AddRect(const Rect& rect, const Vec2& uvMin, const Vec2& uvMax, const Color& color);
    void AddTriangle(const Vec2 points[3], const Vec2 uvs[3], const Color& color);

private:
    Vec2 ToScreen(const Vec2& p) const { return m_origin + m_x * p.x + m_y * p.y; }
    DrawList2D& m_list;
    Vec2 m_x, m_y, m_origin;
    float m_alpha;
};

class Graphic : public Component {
public:
    Color m_Color = Color::White;
    bool m_RaycastTarget = true;

    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    void SetAlpha(float alpha) { m_Color.a = alpha; }
    const Color& GetTint() const { return m_tint; }
    void SetTint(const Color& tint) { m_tint = tint; }
    Color GetDrawColor() const { return m_Color * m_tint; }

    RectTransform* GetRectTransform() const;

    virtual void Populate(UiGeometry& geometry, const Rect& rect) const = 0;
    // The natural size for layout; false when the graphic has none. A graphic whose natural size
    // changes calls MarkLayoutDirty.
    virtual bool GetPreferredSize(Vec2& /*size*/) const { return false; }

    void OnEnable() override { MarkLayoutDirty(); }
    void OnDisable() override { MarkLayoutDirty(); }

protected:
    void MarkLayoutDirty() const;

private:
    Color m_tint = Color::White;
};

} // namespace Engine
