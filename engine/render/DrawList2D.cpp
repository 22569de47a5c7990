/*
 * Appends screen-space triangles to shared vertex and index buffers and groups them into draw
 * commands. Texture and clip are sticky state: they apply to whatever is added afterwards, until
 * changed or reset by Clear. AddRect goes through AddQuad, and AddQuad and AddTriangle both call
 * Begin first, which picks the command their indices will belong to.
 */
#include "engine/render/DrawList2D.h"

#include "engine/render/Texture.h"

namespace Engine {

void DrawList2D::Clear()
{
    m_vertices.clear();
    m_indices.clear();
    m_commands.clear();
    m_texture = &Texture::White();
    m_clipped = false;
}

void DrawList2D::Reserve(std::size_t vertices, std::size_t indices)
{
    m_vertices.reserve(vertices);
    m_indices.reserve(indices);
}

void DrawList2D::SetTexture(const Texture* texture) { m_texture = texture ? texture : &Texture::White(); }

void DrawList2D::SetClip(const Vec4& rect)
{
    m_clipped = true;
    m_clip = rect;
}

void DrawList2D::ClearClip() { m_clipped = false; }

// Runs before the caller appends its indices, since the index buffer's present size becomes
// firstIndex. A quad followed by a triangle in the same state gives one command of 9 indices.
void DrawList2D::Begin(std::uint32_t indexCount)
{
    if (!m_texture) {
        m_texture = &Texture::White();
    }
    if (!m_commands.empty()) {
        DrawCommand2D& last = m_commands.back();
        // The rectangles are compared just when clipping is on, as ClearClip leaves the old one in
        // m_clip.
        if (last.texture == m_texture && last.clipped == m_clipped && (!m_clipped || last.clip == m_clip)) {
            last.indexCount += indexCount;
            return;
        }
    }
    m_commands.push_back({m_texture, m_clipped, m_clip, static_cast<std::uint32_t>(m_indices.size()), indexCount});
}

void DrawList2D::AddQuad(const Vec2 corners[4], const Vec2 uvs[4], std::uint32_t rgba)
{
    Begin(6);
    const auto base = static_cast<std::uint32_t>(m_vertices.size());
    for (int i = 0; i < 4; ++i) {
        m_vertices.push_back({corners[i], uvs[i], rgba});
    }
    m_indices.insert(m_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void DrawList2D::AddRect(const Vec2& min, const Vec2& max, const Vec2& uvMin, const Vec2& uvMax, std::uint32_t rgba)
{
    const Vec2 corners[4] = {min, Vec2(min.x, max.y), max, Vec2(max.x, min.y)};
    // uvMin is the top-left of the image region (v grows downwards in images).
    const Vec2 uvs[4] = {Vec2(uvMin.x, uvMax.y), uvMin, Vec2(uvMax.x, uvMin.y), uvMax};
    AddQuad(corners, uvs, rgba);
}

void DrawList2D::AddTriangle(const Vertex2D& a, const Vertex2D& b, const Vertex2D& c)
{
    Begin(3);
    const auto base = static_cast<std::uint32_t>(m_vertices.size());
    m_vertices.push_back(a);
    m_vertices.push_back(b);
    m_vertices.push_back(c);
    m_indices.insert(m_indices.end(), {base, base + 1, base + 2});
}

} // namespace Engine
