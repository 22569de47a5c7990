/*
 * Keeps the drawable size and pixel scale in process-wide atomics and uses them to turn y-down
 * points into y-up pixels. Each value is loaded and stored on its own, so a reader on another
 * thread can see a new width beside an old height.
 */
#include "engine/render/Screen.h"

#include <atomic>

namespace Engine {

namespace {
// Written by the main thread only; atomics keep a loading thread's rare reads well defined.
std::atomic<int> g_width{Screen::DefaultWidth};
std::atomic<int> g_height{Screen::DefaultHeight};
std::atomic<float> g_pointScale{1.0f};
} // namespace

int Screen::Width() { return g_width.load(std::memory_order_relaxed); }
int Screen::Height() { return g_height.load(std::memory_order_relaxed); }
float Screen::PointScale() { return g_pointScale.load(std::memory_order_relaxed); }

Vec2 Screen::FromWindowPoint(float x, float y)
{
    const float s = PointScale();
    // At scale 2 and height 1200, window point (100, 50) becomes pixel (200, 1100).
    return Vec2(x * s, static_cast<float>(Height()) - y * s);
}

Vec2 Screen::FromNormalizedPoint(float x, float y)
{
    return Vec2(x * static_cast<float>(Width()), (1.0f - y) * static_cast<float>(Height()));
}

void Screen::Set(int width, int height, float pointScale)
{
    if (width <= 0 || height <= 0) {
        return;
    }
    g_width.store(width, std::memory_order_relaxed);
    g_height.store(height, std::memory_order_relaxed);
    g_pointScale.store(pointScale > 0.0f ? pointScale : 1.0f, std::memory_order_relaxed);
}

} // namespace Engine
