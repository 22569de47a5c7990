#pragma once
// DrawList2D: textured, coloured triangles in screen pixels, drawn on top of the 3D view.
//
// The UI fills one list per frame; the renderer draws it in order. Consecutive triangles with the
// same texture and clip rectangle become one draw command. Buffers keep their capacity across
// Clear(), so a steady screen allocates nothing.
//
//   list.SetTexture(&atlas);
//   list.SetClip(Vec4(x0, y0, x1, y1));     // pixels, origin bottom-left
//   list.AddQuad(corners, uvs, PackColor(Color::White));
//   list.ClearClip();
#include "engine/math/Types.h"

#include <cstdint>
#include <vector>

namespace Engine {

class Texture;

struct Vertex2D {
    Vec2 position;          // pixels, origin bottom-left, y up
    Vec2 uv;                // v = 0 at the top row of the image
    std::uint32_t rgba;     // see PackColor
};

struct DrawCommand2D {
    const Texture* texture;   // never null (white for flat colour)
    bool clipped;
    Vec4 clip;                // x0, y0, x1, y1 in pixels when clipped
    std::uint32_t firstIndex;
    std::uint32_t indexCount;
};

class DrawList2D {
public:
    void Clear();
    void Reserve(std::size_t vertices, std::size_t indices);

    void SetTexture(const Texture* texture);   // null: flat colour
    void SetClip(const Vec4& rect);
    void ClearClip();

    // Corners in winding order around the quad (either direction).
    void AddQuad(const Vec2 corners[4], const Vec2 uvs[4], std::uint32_t rgba);
    void AddRect(const Vec2& min, const Vec2& max, const Vec2& uvMin, const Vec2& uvMax, std::uint32_t rgba);
    void AddTriangle(const Vertex2D& a, const Vertex2D& b, const Vertex2D& c);

    const std::vector<Vertex2D>& GetVertices() const { return m_vertices; }
    const std::vector<std::uint32_t>& GetIndices() const { return m_indices; }
    const std::vector<DrawCommand2D>& GetCommands() const { return m_commands; }

private:
    void Begin(std::uint32_t indexCount);

    std::vector<Vertex2D> m_vertices;
    std::vector<std::uint32_t> m_indices;
    std::vector<DrawCommand2D> m_commands;
    const Texture* m_texture = nullptr;
    bool m_clipped = false;
    Vec4 m_clip{0.0f};
};

} // namespace Engine
