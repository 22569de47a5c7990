# Applied to every target of the project (not to third-party code).
add_library(fivefold_warnings INTERFACE)
target_compile_options(fivefold_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(FIVEFOLD_WERROR)
    target_compile_options(fivefold_warnings INTERFACE -Werror)
endif()

add_library(fivefold_sanitizers INTERFACE)
if(FIVEFOLD_SANITIZE)
    target_compile_options(fivefold_sanitizers INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(fivefold_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# fivefold_glob_sources(<out-var> <folder>...): every .cpp below the folders, so that a new file
# needs no edit of a CMakeLists.
function(fivefold_glob_sources out)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
        list(APPEND files ${found})
    endforeach()
    list(SORT files)
    set(${out} ${files} PARENT_SCOPE)
endfunction()
