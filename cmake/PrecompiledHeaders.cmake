# fivefold_precompile_heavy_headers(<target> [<header>...]): compiles the costly third-party
# headers that many of the target's files include once per target instead of once per file; the
# extra headers join the list for that target (the test executables add <gtest/gtest.h>). Off with
# -DFIVEFOLD_PCH=OFF (for instance to check that every file includes what it uses).
#
# ccache caches a file built against a precompiled header only with
# sloppiness=pch_defines,time_macros (set in the environment by .ci/run).
option(FIVEFOLD_PCH "Precompile heavy third-party headers in the targets that ask for it" ON)

set(FIVEFOLD_HEAVY_HEADERS
    <nlohmann/json.hpp>
    <fmt/format.h>
    <glm/mat4x4.hpp>
    <glm/ext/quaternion_float.hpp>
    <glm/gtc/matrix_transform.hpp>
    <functional>
    <string>
    <vector>
    <unordered_map>
    CACHE INTERNAL "Headers precompiled by fivefold_precompile_heavy_headers")

function(fivefold_precompile_heavy_headers target)
    if(FIVEFOLD_PCH)
        target_precompile_headers(${target} PRIVATE ${FIVEFOLD_HEAVY_HEADERS} ${ARGN})
    endif()
endfunction()
