# Every third-party library comes from a Debian package; nothing is vendored.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
# SQLite from its archive where the system has one: the shared library's symbols, all bound at
# load, cost the start-up about 2 M instructions of dynamic linking.
find_library(FIVEFOLD_SQLITE_ARCHIVE libsqlite3.a)
if(FIVEFOLD_SQLITE_ARCHIVE)
    set_target_properties(SQLite::SQLite3 PROPERTIES
        IMPORTED_LOCATION ${FIVEFOLD_SQLITE_ARCHIVE}
        INTERFACE_LINK_LIBRARIES "m;Threads::Threads;${CMAKE_DL_LIBS}")
endif()
find_package(GTest CONFIG REQUIRED)
find_package(benchmark CONFIG REQUIRED)

# Bullet's own CMake config is broken on Debian; its pkg-config file is fine.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(IMGUI IMPORTED_TARGET imgui)

# Recast/Detour ship neither CMake nor pkg-config files.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
add_library(fivefold::recast INTERFACE IMPORTED)
target_include_directories(fivefold::recast INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(fivefold::recast INTERFACE ${DETOUR_CROWD_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY})

# Header-only libraries.
find_path(STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb REQUIRED)
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED)
add_library(fivefold::stb INTERFACE IMPORTED)
target_include_directories(fivefold::stb INTERFACE ${STB_INCLUDE_DIR})
add_library(fivefold::tweeny INTERFACE IMPORTED)
target_include_directories(fivefold::tweeny INTERFACE ${TWEENY_INCLUDE_DIR})

find_file(FIVEFOLD_FONT_FILE DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED)
