# One library per module folder (engine/core, src/character, ...), linked in the direction the
# architecture fixes. Every include is rooted at the project folder, so include paths alone
# cannot stop a module from reaching up: each module also gets a build step that reads its
# quoted #include lines and fails the build when one names a module outside what it links
# (directly or through the modules it links). The link list and the check come from the same
# USES lists below.
include_guard(GLOBAL)

# The target of a module folder: engine/core -> fivefold_engine_core.
function(fivefold_module_target out folder)
    string(REPLACE "/" "_" id "${folder}")
    set(${out} fivefold_${id} PARENT_SCOPE)
endfunction()

# fivefold_module(<folder> [OBJECT] [USES <module folder>...] [USES_PRIVATE <module folder>...]
#                 [PUBLIC <library>...] [PRIVATE <library>...])
# Builds every .cpp below <folder> into a library. USES are the modules its headers include
# (linked PUBLIC), USES_PRIVATE the ones only its sources include; PUBLIC and PRIVATE are
# third-party libraries. OBJECT keeps the object files whole in every target that links the
# module (needed for a replacement operator new). A folder with no .cpp is an interface library.
function(fivefold_module folder)
    cmake_parse_arguments(PARSE_ARGV 1 M "OBJECT" "" "USES;USES_PRIVATE;PUBLIC;PRIVATE")
    fivefold_module_target(target ${folder})
    fivefold_glob_sources(sources ${PROJECT_SOURCE_DIR}/${folder})
    if(NOT sources)
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${M_PUBLIC})
        fivefold_use_modules(${target} ${folder} INTERFACE ${M_USES} ${M_USES_PRIVATE})
    else()
        if(M_OBJECT)
            add_library(${target} OBJECT ${sources})
        else()
            add_library(${target} STATIC ${sources})
        endif()
        # A static library needs nothing of the libraries it links to build, so its sources
        # compile alongside theirs instead of after them.
        set_target_properties(${target} PROPERTIES OPTIMIZE_DEPENDENCIES ON)
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${M_PUBLIC} PRIVATE ${M_PRIVATE} fivefold_warnings fivefold_sanitizers)
        target_link_libraries(${target} INTERFACE fivefold_sanitizers)
        fivefold_use_modules(${target} ${folder} PUBLIC ${M_USES} PRIVATE ${M_USES_PRIVATE})
    endif()
    set_property(GLOBAL APPEND PROPERTY FIVEFOLD_MODULES ${folder})
endfunction()

# fivefold_use_modules(<target> <folder> [PUBLIC <module folder>...] [PRIVATE <module folder>...]
#                      [INTERFACE <module folder>...])
# Links the modules and lets the sources of <folder> include them (and whatever they may
# include). Also used by the executable in app/.
function(fivefold_use_modules target folder)
    cmake_parse_arguments(PARSE_ARGV 2 U "" "" "PUBLIC;PRIVATE;INTERFACE")
    set(allowed ${folder})
    get_property(known GLOBAL PROPERTY FIVEFOLD_MODULES)
    foreach(scope IN ITEMS PUBLIC PRIVATE INTERFACE)
        foreach(used IN LISTS U_${scope})
            if(NOT used IN_LIST known)
                message(FATAL_ERROR "${folder} uses ${used}, which is not a module defined before it")
            endif()
            fivefold_module_target(usedTarget ${used})
            target_link_libraries(${target} ${scope} ${usedTarget})
            get_property(reach GLOBAL PROPERTY FIVEFOLD_REACH_${used})
            list(APPEND allowed ${used} ${reach})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES allowed)
    list(SORT allowed)
    set_property(GLOBAL PROPERTY FIVEFOLD_REACH_${folder} ${allowed})
    fivefold_add_include_check(${target} ${folder} "${allowed}")
endfunction()

# The build step of one module: the config names the module, what it may include and its files.
function(fivefold_add_include_check target folder allowed)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.hpp
         ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(SORT files)
    set(dir ${CMAKE_BINARY_DIR}/module-includes)
    fivefold_module_target(id ${folder})
    set(config ${dir}/${id}.cmake)
    fivefold_write_include_check_config(${config} ${folder} "${allowed}" "${files}")
    add_custom_command(OUTPUT ${dir}/${id}.ok
        COMMAND ${CMAKE_COMMAND} -DCONFIG=${config} -P ${FIVEFOLD_INCLUDE_CHECK_SCRIPT}
        COMMAND ${CMAKE_COMMAND} -E touch ${dir}/${id}.ok
        DEPENDS ${files} ${config} ${FIVEFOLD_INCLUDE_CHECK_SCRIPT}
        COMMENT "Checking the include direction of ${folder}"
        VERBATIM)
    add_custom_target(${id}_includes DEPENDS ${dir}/${id}.ok)
    add_dependencies(${target} ${id}_includes)
endfunction()

# Also used by the checker's own tests.
function(fivefold_write_include_check_config config folder allowed files)
    file(GENERATE OUTPUT ${config} CONTENT
         "set(MODULE \"${folder}\")\nset(ALLOWED \"${allowed}\")\nset(FILES \"${files}\")\n")
endfunction()

set(FIVEFOLD_INCLUDE_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CheckModuleIncludes.cmake
    CACHE INTERNAL "The include direction checker")
