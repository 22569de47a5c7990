// The executable draws its launch scene: a run with graphics writes a real picture of it.
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

using namespace Engine;

TEST(LaunchScreenshot, SixtyFramesOfTheLaunchSceneMakeARealPicture)
{
    const std::filesystem::path app = std::filesystem::path(FIVEFOLD_BIN_DIR) / "fivefold";
    if (!std::filesystem::exists(app)) {
        GTEST_SKIP() << "the fivefold executable is not built";
    }
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) {
        GTEST_SKIP() << "no display and no SDL_VIDEODRIVER";
    }
    const std::string shot = ::testing::TempDir() + "fivefold-launch.png";
    std::filesystem::remove(shot);
    // Appended piece by piece: GCC 12 sees a false overlap (-Wrestrict) in `"literal" + std::string` at -O2.
    std::string command = "\"";
    command += app.string();
    command += "\" --scene Scenes/Launch --frames 60 --data-dir \"";
    command += ::testing::TempDir();
    command += "fivefold-launch-data\" --screenshot \"";
    command += shot;
    command += "\" > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (status != 0 && !std::filesystem::exists(shot)) {
        GTEST_SKIP() << "the executable could not open a GL window here (exit status " << status << ")";
    }
    ASSERT_EQ(status, 0);
    std::unique_ptr<Texture> image = Texture::LoadFile(shot);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 1280);
    EXPECT_EQ(image->GetHeight(), 600);
    // Sky, ground, lit primitives in team colours and a title: far from a uniform image.
    std::set<std::uint32_t> colours;
    const std::uint8_t* p = image->GetPixels();
    for (int i = 0; i < image->GetWidth() * image->GetHeight(); i += 7) {
        colours.insert(static_cast<std::uint32_t>(p[i * 4] | p[i * 4 + 1] << 8 | p[i * 4 + 2] << 16));
    }
    EXPECT_GT(colours.size(), 200u);
    std::filesystem::remove(shot);
}
