#pragma once
// Texture: an RGBA image in memory, shared by meshes and UI sprites.
//
// Textures hold pixels only; the renderer uploads each one to the GPU the first time it draws
// with it (by GetId()), so loading works headless and on the loading thread.
//
//   const Texture* crate = Texture::Load("Textures/Crate.png");   // under the asset root; cached
//   if (!crate) ...                                                // error logged once
//   auto atlas = Texture::Create(512, 256, std::move(pixels), "FontAtlas");
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Texture {
public:
    // A PNG (or anything stb_image reads) under the main asset store's root (or at an absolute
    // path), loaded once per process and kept. Null (logged once) when missing or unreadable.
    static const Texture* Load(std::string_view path);
    // A texture from a file path as is (tests, tools). Not cached.
    static std::unique_ptr<Texture> LoadFile(const std::string& file);
    // Takes width * height * 4 bytes of RGBA, top row first. Null when the sizes disagree.
    static std::unique_ptr<Texture> Create(int width, int height, std::vector<std::uint8_t> rgba, std::string name,
                                           bool smooth = true);
    // 1 x 1 opaque white: what untextured meshes and images sample.
    static const Texture& White();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const std::uint8_t* GetPixels() const { return m_pixels.data(); }
    const std::string& GetName() const { return m_name; }
    bool IsSmooth() const { return m_smooth; }   // bilinear with mipmaps, else nearest
    // Process-unique, small and dense: the renderer indexes its GPU copies by it.
    std::uint32_t GetId() const { return m_id; }

private:
    Texture() = default;
    int m_width = 0;
    int m_height = 0;
    bool m_smooth = true;
    std::uint32_t m_id = 0;
    std::string m_name;
    std::vector<std::uint8_t> m_pixels;
};

// Writes RGBA pixels (top row first) as a PNG; false (logged) on failure.
bool WritePng(const std::string& file, int width, int height, const std::uint8_t* rgba);

} // namespace Engine
