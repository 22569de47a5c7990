# The game executable binds SDL2 and OpenAL when it first calls them (app/LazyLibraries.cpp
# stands in for both), so a headless run loads neither. Its objects define every function the
# game calls and come first on the link line; --as-needed then leaves both libraries out of the
# needed list. The key-name table the stand-ins answer from is SDL's own, written out at build
# time by a helper linked with SDL.
include_guard(GLOBAL)

# Desktop Linux only: elsewhere (the planned phone build) the libraries are linked as usual and
# app/LazyLibraries.cpp compiles to nothing.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT ANDROID)
    set(FIVEFOLD_BIND_ON_USE ON)
else()
    set(FIVEFOLD_BIND_ON_USE OFF)
endif()

function(fivefold_bind_libraries_on_use target)
    if(NOT FIVEFOLD_BIND_ON_USE)
        return()
    endif()
    add_executable(fivefold-scancode-names ${PROJECT_SOURCE_DIR}/cmake/ScancodeNames.cpp)
    target_link_libraries(fivefold-scancode-names PRIVATE SDL2::SDL2)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
    add_custom_command(OUTPUT ${dir}/ScancodeNames.inc
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND fivefold-scancode-names ${dir}/ScancodeNames.inc
        DEPENDS fivefold-scancode-names
        COMMENT "Writing SDL's key names")
    target_sources(${target} PRIVATE ${dir}/ScancodeNames.inc)
    target_compile_definitions(${target} PRIVATE FIVEFOLD_BIND_ON_USE=1)
    target_include_directories(${target} PRIVATE ${dir})
    target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
    target_link_options(${target} PRIVATE LINKER:--as-needed)
endfunction()

# The stand-ins checked against the libraries (tests/app/LazyLibrariesTest.cpp), and the
# executable checked to need neither library.
function(fivefold_test_libraries_on_use target)
    if(NOT FIVEFOLD_BIND_ON_USE)
        return()
    endif()
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
    add_executable(fivefold-tests-lazy-libraries
        ${PROJECT_SOURCE_DIR}/tests/app/LazyLibrariesTest.cpp ${PROJECT_SOURCE_DIR}/app/LazyLibraries.cpp
        ${dir}/ScancodeNames.inc)
    target_include_directories(fivefold-tests-lazy-libraries PRIVATE ${dir})
    target_compile_definitions(fivefold-tests-lazy-libraries PRIVATE FIVEFOLD_BIND_ON_USE=1)
    # SDL's headers only: the test must not link the library the stand-ins replace.
    target_include_directories(fivefold-tests-lazy-libraries PRIVATE
        $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES> ${OPENAL_INCLUDE_DIRS})
    target_link_libraries(fivefold-tests-lazy-libraries PRIVATE GTest::gtest_main ${CMAKE_DL_LIBS} fivefold_warnings)
    target_link_options(fivefold-tests-lazy-libraries PRIVATE LINKER:--as-needed)
    include(GoogleTest)
    gtest_discover_tests(fivefold-tests-lazy-libraries DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null")
    add_test(NAME app.needs_neither_sdl_nor_openal
        COMMAND ${CMAKE_COMMAND} -DBINARY=$<TARGET_FILE:${target}> -DREADELF=${CMAKE_READELF}
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckNotNeeded.cmake)
endfunction()
