# cmake -DCONFIG=<file> -P CheckModuleIncludes.cmake
# The config sets MODULE (a folder such as engine/input), ALLOWED (the module folders it may
# include, itself among them) and FILES. Every quoted include must be rooted at a module folder
# in ALLOWED ("engine/data/AssetStore.h"), or name a file next to the including one (or below
# it, never through ".."). Prints one
# line per offending include and fails when there is any.
cmake_minimum_required(VERSION 3.25)
include(${CONFIG})

set(problems 0)
foreach(file IN LISTS FILES)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    get_filename_component(fileDir ${file} DIRECTORY)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
        if(included MATCHES "^(engine|src)/([^/]+)/")
            set(owner "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
            if(owner IN_LIST ALLOWED)
                continue()
            endif()
            string(REPLACE ";" ", " allowedText "${ALLOWED}")
            message("${file}: includes \"${included}\" from ${owner}; ${MODULE} may include only ${allowedText}")
        elseif(NOT included MATCHES "\\.\\." AND EXISTS ${fileDir}/${included})
            continue()
        else()
            message("${file}: includes \"${included}\", which is neither in a module folder nor next to the file")
        endif()
        math(EXPR problems "${problems} + 1")
    endforeach()
endforeach()

if(problems GREATER 0)
    message(FATAL_ERROR "${problems} include(s) of ${MODULE} go against the module direction")
endif()
