# The ad SDKs' keys and unit ids are build settings: read at configure time from a keys file
# (FIVEFOLD_AD_KEYS_FILE, by default the development keys beside this file), each entry
# replaceable by a cache value FIVEFOLD_AD_<Name>. Every entry is checked for its form; a
# malformed one stops the configure step with one line that names the entry and the form, never
# the value. The values go into one generated source of the build tree (not onto compiler
# command lines, where build logs would show them).
#
#   fivefold_ad_keys(<target>)     adds the generated source to <target>
#
# Script mode, for the test of the checks: cmake -DFIVEFOLD_AD_KEYS_FILE=<file> -P AdKeys.cmake
if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.25)
endif()
include_guard(GLOBAL)

set(FIVEFOLD_AD_KEY_NAMES
    MediationSdkKey InterstitialUnitIdAndroid InterstitialUnitIdIos RewardedUnitIdAndroid RewardedUnitIdIos
    AttributionApiKey RevenueAppIdAndroid RevenueAppIdIos RevenueAppKey)

# Stops the configure step with the problem on one line of its own (CMake wraps the text of
# FATAL_ERROR messages, so the line is printed first, unwrapped).
macro(fivefold_refuse_ad_keys text)
    message(NOTICE "${text}")
    message(FATAL_ERROR "The ad keys were refused (the line above says why).")
endmacro()

# fivefold_check_ad_key(<name> <value> <out: problem text, empty when sound>)
function(fivefold_check_ad_key name value out)
    string(LENGTH "${value}" length)
    set(problem "")
    if(name STREQUAL "MediationSdkKey")
        if(NOT (length EQUAL 86 AND value MATCHES "^[A-Za-z0-9_]+$"))
            set(problem "must be 86 characters: letters of both cases, digits and underscores")
        endif()
    elseif(name STREQUAL "InterstitialUnitIdAndroid")
        if(NOT (length EQUAL 16 AND value MATCHES "^[0-9a-f]+$"))
            set(problem "must be 16 lower-case hexadecimal characters")
        endif()
    elseif(name STREQUAL "AttributionApiKey")
        if(NOT (length EQUAL 32 AND value MATCHES "^[A-Z0-9]+$"))
            set(problem "must be 32 characters: upper-case letters and digits")
        endif()
    elseif(name STREQUAL "RevenueAppIdAndroid")
        if(NOT (length EQUAL 6 AND value MATCHES "^[0-9]+$"))
            set(problem "must be 6 decimal digits")
        endif()
    elseif(name STREQUAL "RevenueAppKey")
        if(NOT (length EQUAL 32 AND value MATCHES "^[0-9a-f]+$"))
            set(problem "must be 32 lower-case hexadecimal characters")
        endif()
    elseif(NOT length EQUAL 0)
        # The iOS ids and the rewarded units are not configured in this game.
        set(problem "must be empty")
    endif()
    set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# Reads and checks every entry into FIVEFOLD_AD_KEY_<Name> (parent scope).
function(fivefold_read_ad_keys file)
    if(NOT EXISTS "${file}")
        fivefold_refuse_ad_keys("Ad keys: the keys file '${file}' does not exist (FIVEFOLD_AD_KEYS_FILE)")
    endif()
    file(STRINGS "${file}" lines)
    set(lineNumber 0)
    foreach(line IN LISTS lines)
        math(EXPR lineNumber "${lineNumber} + 1")
        string(STRIP "${line}" line)
        if(line STREQUAL "" OR line MATCHES "^#")
            continue()
        endif()
        if(NOT line MATCHES "^([A-Za-z]+)=(.*)$")
            fivefold_refuse_ad_keys("Ad keys: ${file}:${lineNumber} is not NAME=value")
        endif()
        set(name "${CMAKE_MATCH_1}")
        if(NOT name IN_LIST FIVEFOLD_AD_KEY_NAMES)
            fivefold_refuse_ad_keys("Ad keys: ${file}:${lineNumber} names '${name}', which is not an ad key")
        endif()
        set(value_${name} "${CMAKE_MATCH_2}")
        set(seen_${name} TRUE)
    endforeach()
    foreach(name IN LISTS FIVEFOLD_AD_KEY_NAMES)
        if(DEFINED FIVEFOLD_AD_${name} AND NOT "${FIVEFOLD_AD_${name}}" STREQUAL "")
            set(value_${name} "${FIVEFOLD_AD_${name}}")
            set(where "the cache value FIVEFOLD_AD_${name}")
        elseif(seen_${name})
            set(where "${file}")
        else()
            fivefold_refuse_ad_keys("Ad keys: ${name} is missing from ${file}")
        endif()
        fivefold_check_ad_key(${name} "${value_${name}}" problem)
        if(problem)
            fivefold_refuse_ad_keys("Ad keys: ${name} (${where}) ${problem}")
        endif()
        set(FIVEFOLD_AD_KEY_${name} "${value_${name}}" PARENT_SCOPE)
    endforeach()
endfunction()

function(fivefold_ad_keys target)
    set(FIVEFOLD_AD_KEYS_FILE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ad-keys.development" CACHE FILEPATH
        "File with the ad SDK keys of this build (NAME=value lines)")
    fivefold_read_ad_keys("${FIVEFOLD_AD_KEYS_FILE}")
    set(out "${CMAKE_BINARY_DIR}/generated/BuildAdKeys.cpp")
    set(text "// Generated at configure time from the build's ad keys. Do not print these values.\n")
    string(APPEND text "#include \"src/services/BuildAdKeys.h\"\n\nnamespace Services::BuildAdKeys {\n\n")
    foreach(name IN LISTS FIVEFOLD_AD_KEY_NAMES)
        string(APPEND text "std::string_view ${name}() { return \"${FIVEFOLD_AD_KEY_${name}}\"; }\n")
    endforeach()
    string(APPEND text "\n} // namespace Services::BuildAdKeys\n")
    file(CONFIGURE OUTPUT "${out}" CONTENT "${text}" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${FIVEFOLD_AD_KEYS_FILE}")
    target_sources(${target} PRIVATE "${out}")

    # Each form refused with its one line, which never shows the refused value.
    set(cases
        "MediationSdkKey|abc_DEF|must be 86 characters: letters of both cases, digits and underscores"
        "InterstitialUnitIdAndroid|42C37AED1A746EEB|must be 16 lower-case hexadecimal characters"
        "InterstitialUnitIdIos|0123456789abcdef|must be empty"
        "AttributionApiKey|m858vw5v60kuq46c9zngUWPML29C1T3M|must be 32 characters: upper-case letters and digits"
        "RevenueAppIdAndroid|24588x|must be 6 decimal digits"
        "RevenueAppKey|453ff377f3133931c1e37c23a056e09|must be 32 lower-case hexadecimal characters")
    foreach(case IN LISTS cases)
        string(REPLACE "|" ";" parts "${case}")
        list(GET parts 0 name)
        list(GET parts 1 value)
        list(GET parts 2 problem)
        add_test(NAME keys.refused.${name}
                 COMMAND ${CMAKE_COMMAND} -DFIVEFOLD_AD_KEYS_FILE=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ad-keys.development
                         -DFIVEFOLD_AD_${name}=${value} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
        set_tests_properties(keys.refused.${name} PROPERTIES
            PASS_REGULAR_EXPRESSION "Ad keys: ${name} \\(the cache value FIVEFOLD_AD_${name}\\) ${problem}"
            FAIL_REGULAR_EXPRESSION "${value}")
    endforeach()
    add_test(NAME keys.development_file_has_every_form
             COMMAND ${CMAKE_COMMAND} -DFIVEFOLD_AD_KEYS_FILE=${FIVEFOLD_AD_KEYS_FILE} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
    set_tests_properties(keys.development_file_has_every_form PROPERTIES PASS_REGULAR_EXPRESSION "every entry has its form")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    fivefold_read_ad_keys("${FIVEFOLD_AD_KEYS_FILE}")
    message("Ad keys: every entry has its form")
endif()
