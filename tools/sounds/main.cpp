// fivefold-sound-synth <folder>: writes every sound of the game as a WAV file into the folder.
// Run by the build; the game finds the files by clip name (Shot -> Shot.wav).
#include "Recipes.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fivefold-sound-synth <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "fivefold-sound-synth: cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    for (const Synth::Recipe& recipe : Synth::Recipes()) {
        const std::string file = (folder / (std::string(recipe.name) + ".wav")).string();
        if (!recipe.make().WriteWav(file)) {
            std::fprintf(stderr, "fivefold-sound-synth: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    std::printf("fivefold-sound-synth: %zu sounds in %s\n", Synth::Recipes().size(), folder.c_str());
    return 0;
}
