#pragma once
// Comparing a drawn frame with a golden picture under tests/data/golden.
//
//   const auto pixels = TestSupport::ReadFrame(renderer, width, height);   // the last frame drawn
//   TestSupport::ExpectGolden("hud-idle.png", width, height, pixels, 0.005, "idle");
//
// A frame passes when at most `maxDiffering` of its pixels have a channel more than 24 off and
// the mean channel error stays within 2. A failing frame is written to the test temp folder and
// named in the failure. To accept a deliberate change of the picture, run the tests once with
// FIVEFOLD_UPDATE_GOLDEN=1: the frame is written over the golden file (and the test skipped).
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

struct GoldenComparison {
    double differing = 0.0;   // share of pixels with a channel off by more than the tolerance
    double meanError = 0.0;   // mean absolute channel difference
};

inline GoldenComparison CompareRgba(const std::vector<std::uint8_t>& a, const Engine::Texture& b)
{
    GoldenComparison c;
    const std::size_t pixels = a.size() / 4;
    std::size_t off = 0;
    double total = 0.0;
    for (std::size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const int d = std::abs(static_cast<int>(a[i * 4 + ch]) - static_cast<int>(b.GetPixels()[i * 4 + ch]));
            worst = std::max(worst, d);
            total += d;
        }
        off += worst > 24 ? 1 : 0;
    }
    c.differing = static_cast<double>(off) / static_cast<double>(pixels);
    c.meanError = total / static_cast<double>(pixels * 3);
    return c;
}

// The last frame's pixels, rows from the top, RGBA; expects the frame to be width x height.
inline std::vector<std::uint8_t> ReadFrame(const Engine::Renderer& renderer, int width, int height)
{
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer.ReadPixels(pixels, w, h));
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    return pixels;
}

inline void ExpectGolden(const std::string& name, int width, int height, const std::vector<std::uint8_t>& pixels,
                         double maxDiffering, const std::string& what)
{
    const std::string file = std::string(FIVEFOLD_TEST_DATA_DIR) + "/golden/" + name;
    if (const char* update = std::getenv("FIVEFOLD_UPDATE_GOLDEN"); update && *update == '1') {
        ASSERT_TRUE(Engine::WritePng(file, width, height, pixels.data()));
        GTEST_SKIP() << "golden image rewritten: " << file;
    }
    std::unique_ptr<Engine::Texture> golden = Engine::Texture::LoadFile(file);
    ASSERT_NE(golden, nullptr) << "missing " << file << " (run once with FIVEFOLD_UPDATE_GOLDEN=1)";
    ASSERT_EQ(golden->GetWidth(), width);
    ASSERT_EQ(golden->GetHeight(), height);
    const GoldenComparison c = CompareRgba(pixels, *golden);
    if (c.differing > maxDiffering || c.meanError > 2.0) {
        const std::string actual = ::testing::TempDir() + name.substr(0, name.rfind('.')) + "-" + what + ".png";
        Engine::WritePng(actual, width, height, pixels.data());
        ADD_FAILURE() << what << ": " << c.differing * 100.0 << "% of pixels differ, mean error " << c.meanError
                      << "; the frame drawn is in " << actual;
    }
}

} // namespace TestSupport
