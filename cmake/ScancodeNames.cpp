// Writes SDL's names of its scancodes as the rows of a C++ table ({"Return", 40},), in SDL's
// order, for the executable to resolve key names without loading SDL (app/LazyLibraries.cpp).
#include <SDL_keyboard.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
        if (!name || !*name) {
            continue;
        }
        std::fputs("{\"", out);
        for (const char* c = name; *c; ++c) {
            std::fprintf(out, "\\x%02x", static_cast<unsigned char>(*c));
        }
        std::fprintf(out, "\", %d},\n", code);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
