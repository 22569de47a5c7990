// The executable's stand-ins for SDL2 and OpenAL (app/LazyLibraries.cpp), against the libraries
// themselves: this test links the stand-ins and reaches the real functions through dlsym.
#define SDL_MAIN_HANDLED
#include <AL/al.h>
#include <SDL.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// The library's own definition of `name`, loaded as a plugin would be.
template <typename Fn>
Fn* Real(const char* soname, const char* name)
{
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<Fn*>(dlsym(library, name)) : nullptr;
}

bool IsLoaded(const char* soname)
{
    void* library = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (library) {
        dlclose(library);
    }
    return library != nullptr;
}

TEST(LazyLibraries, KeyNamesResolveAsSdlResolvesThem)
{
    auto* realFromName = Real<SDL_Scancode(const char*)>("libSDL2-2.0.so.0", "SDL_GetScancodeFromName");
    auto* realName = Real<const char*(SDL_Scancode)>("libSDL2-2.0.so.0", "SDL_GetScancodeName");
    ASSERT_TRUE(realFromName && realName);
    std::vector<std::string> names = {"", "NoSuchKey", "Keypad", "Left", "left shift", "RETURN", "Space "};
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        std::string name = realName(static_cast<SDL_Scancode>(code));
        if (name.empty()) {
            continue;
        }
        names.push_back(name);
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        names.push_back(name);
    }
    for (const std::string& name : names) {
        EXPECT_EQ(SDL_GetScancodeFromName(name.c_str()), realFromName(name.c_str())) << '"' << name << '"';
    }
    EXPECT_EQ(SDL_GetScancodeFromName(nullptr), SDL_SCANCODE_UNKNOWN);
}

TEST(LazyLibraries, TheExecutablesFolderIsSdls)
{
    auto* realBasePath = Real<char*()>("libSDL2-2.0.so.0", "SDL_GetBasePath");
    ASSERT_TRUE(realBasePath);
    char* ours = SDL_GetBasePath();
    char* sdls = realBasePath();
    ASSERT_TRUE(ours && sdls);
    EXPECT_STREQ(ours, sdls);
    SDL_free(ours);
    SDL_free(sdls);
}

TEST(LazyLibraries, ALibraryIsLoadedByItsFirstCall)
{
    ASSERT_FALSE(IsLoaded("libopenal.so.1"));
    alGetError();   // no context: an error code, nothing else
    EXPECT_TRUE(IsLoaded("libopenal.so.1"));
}

} // namespace
