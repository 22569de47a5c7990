/*
 * Resolves a sprite's texture on first request and derives its pixel size and uv corners from
 * m_Rect.
 */
#include "engine/ui/Sprite.h"

#include "engine/render/Texture.h"

namespace Engine {

Sprite::Sprite(const Texture* texture, const Vec4& rect) : m_Rect(rect)
{
    m_loadedTexture.store(texture);
    // Marked as resolved, so GetTexture returns the given pointer and loads nothing.
    m_resolved.store(true);
}

const Texture* Sprite::GetTexture() const
{
    // Pairs with the release store below: a thread that reads true also sees the pointer. A null
    // result counts as resolved too and is not retried.
    if (!m_resolved.load(std::memory_order_acquire)) {
        // Texture::Load caches and locks; two threads racing here store the same pointer.
        m_loadedTexture.store(m_Texture.empty() ? nullptr : Texture::Load(m_Texture), std::memory_order_relaxed);
        m_resolved.store(true, std::memory_order_release);
    }
    return m_loadedTexture.load(std::memory_order_relaxed);
}

Vec2 Sprite::GetPixelSize() const
{
    if (m_Rect.z > 0.0f && m_Rect.w > 0.0f) {
        return Vec2(m_Rect.z, m_Rect.w);
    }
    const Texture* t = GetTexture();
    return t ? Vec2(static_cast<float>(t->GetWidth()), static_cast<float>(t->GetHeight())) : Vec2(0.0f);
}

void Sprite::GetUvRect(Vec2& uvMin, Vec2& uvMax) const
{
    uvMin = Vec2(0.0f);
    uvMax = Vec2(1.0f);
    const Texture* t = GetTexture();
    if (!t || m_Rect.z <= 0.0f || m_Rect.w <= 0.0f) {
        return;
    }
    const Vec2 size(static_cast<float>(t->GetWidth()), static_cast<float>(t->GetHeight()));
    // In a 256x256 atlas, the rectangle 0, 0, 128, 64 ends at uv (0.5, 0.25).
    uvMin = Vec2(m_Rect.x, m_Rect.y) / size;
    uvMax = Vec2(m_Rect.x + m_Rect.z, m_Rect.y + m_Rect.w) / size;
}

} // namespace Engine
