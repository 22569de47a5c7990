/*
 * Turns image files or raw RGBA bytes into Texture objects and writes such bytes out as PNG. Load
 * looks in a shared cache, then hands a checked path to LoadFile, which decodes it and ends in
 * Create, where the size is verified and the id assigned. Cache entries are not erased while the
 * process runs, so a pointer from Load stays good until static destruction.
 */
#include "engine/render/Texture.h"

#include "engine/data/AssetPath.h"
#include "engine/data/AssetStore.h"
#include "engine/platform/Log.h"

#include <atomic>
#include <map>
#include <mutex>

// Private copies of the stb implementations: other modules may carry their own.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Engine {

namespace {
// Counts from 1, leaving 0 as the id of a Texture that Create has not numbered.
std::atomic<std::uint32_t> g_nextId{1};

struct Cache {
    std::mutex mutex;
    // std::less<> lets find() take a string_view without building a string.
    std::map<std::string, std::unique_ptr<Texture>, std::less<>> textures;   // null: failed once
};
Cache& TheCache()
{
    static Cache cache;
    return cache;
}
} // namespace

std::unique_ptr<Texture> Texture::Create(int width, int height, std::vector<std::uint8_t> rgba, std::string name,
                                         bool smooth)
{
    // The sides are widened before multiplying, so large images do not overflow int. A 2 x 3 image
    // needs exactly 24 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u) {
        Log::Error("Texture '{}': {} bytes do not make a {} x {} RGBA image", name, rgba.size(), width, height);
        return nullptr;
    }
    std::unique_ptr<Texture> t(new Texture());
    t->m_width = width;
    t->m_height = height;
    t->m_pixels = std::move(rgba);
    t->m_name = std::move(name);
    t->m_smooth = smooth;
    t->m_id = g_nextId.fetch_add(1);
    return t;
}

std::unique_ptr<Texture> Texture::LoadFile(const std::string& file)
{
    int w = 0;
    int h = 0;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds, so the copy below can count on w * h * 4
    // bytes.
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        Log::Error("Cannot read the image {}: {}", file, stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
        return nullptr;
    }
    std::vector<std::uint8_t> pixels(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    stbi_image_free(data);
    return Create(w, h, std::move(pixels), file);
}

const Texture* Texture::Load(std::string_view path)
{
    Cache& cache = TheCache();
    // Held through the decode, so two threads asking for one path cannot both load it; callers
    // after other images wait too.
    std::lock_guard lock(cache.mutex);
    auto it = cache.textures.find(path);
    if (it != cache.textures.end()) {
        return it->second.get();
    }
    // Pictures are named by authored data: only files inside the asset folder are opened.
    const std::string& root = AssetStore::Main().GetRoot();
    std::unique_ptr<Texture> t;
    if (const std::string problem = AssetPathProblem(root, path); !problem.empty()) {
        Log::Error("Cannot read the image: {}", problem);
    } else {
        t = LoadFile(root + "/" + std::string(path));
    }
    if (t) {
        // LoadFile named it by the full file path; a cached texture carries the path it was asked
        // for.
        t->m_name = std::string(path);
    }
    // Taken before the move below, which leaves t empty.
    const Texture* result = t.get();
    cache.textures.emplace(std::string(path), std::move(t));
    return result;
}

const Texture& Texture::White()
{
    static const std::unique_ptr<Texture> white = Create(1, 1, {255, 255, 255, 255}, "White", false);
    return *white;
}

bool WritePng(const std::string& file, int width, int height, const std::uint8_t* rgba)
{
    if (width <= 0 || height <= 0 || !rgba) {
        Log::Error("Cannot write {}: the image is empty", file);
        return false;
    }
    if (!stbi_write_png(file.c_str(), width, height, 4, rgba, width * 4)) {
        Log::Error("Cannot write the image {}", file);
        return false;
    }
    return true;
}

} // namespace Engine
