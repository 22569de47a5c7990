/*
 * Maps shapes from a graphic's local space to screen pixels and adds them to the frame's draw
 * list, with the geometry's alpha multiplied into each colour. Shapes left with no alpha are
 * dropped before they reach the list.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

void UiGeometry::SetTexture(const Texture* texture) { m_list.SetTexture(texture); }

void UiGeometry::AddRect(const Rect& rect, const Vec2& uvMin, const Vec2& uvMax, const Color& color)
{
    Color c = color;
    c.a *= m_alpha;
    if (c.a <= 0.0f || rect.width == 0.0f || rect.height == 0.0f) {
        return;
    }
    const Vec2 corners[4] = {ToScreen(rect.Min()), ToScreen(Vec2(rect.x, rect.y + rect.height)), ToScreen(rect.Max()),
                             ToScreen(Vec2(rect.x + rect.width, rect.y))};
    // Corners run bottom-left, top-left, top-right, bottom-right. The rectangle is y up while
    // uvMin is the image's top, so the bottom corners take uvMax.y.
    const Vec2 uvs[4] = {Vec2(uvMin.x, uvMax.y), uvMin, Vec2(uvMax.x, uvMin.y), uvMax};
    m_list.AddQuad(corners, uvs, PackColor(c));
}

void UiGeometry::AddTriangle(const Vec2 points[3], const Vec2 uvs[3], const Color& color)
{
    Color c = color;
    c.a *= m_alpha;
    if (c.a <= 0.0f) {
        return;
    }
    const std::uint32_t rgba = PackColor(c);
    m_list.AddTriangle({ToScreen(points[0]), uvs[0], rgba}, {ToScreen(points[1]), uvs[1], rgba},
                       {ToScreen(points[2]), uvs[2], rgba});
}

// Null when the object has a plain transform, so callers must test it.
RectTransform* Graphic::GetRectTransform() const { return dynamic_cast<RectTransform*>(&GetTransform()); }

void Graphic::MarkLayoutDirty() const
{
    if (const RectTransform* rt = GetRectTransform()) {
        rt->MarkLayoutDirty();
    }
}

} // namespace Engine
