# cmake -DBINARY=<executable> -DREADELF=<readelf> -P CheckNotNeeded.cmake
# Fails when the executable names SDL2 or OpenAL among the libraries it needs at start-up: a
# call the stand-ins of app/LazyLibraries.cpp do not cover links the library again.
execute_process(COMMAND ${READELF} -d ${BINARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot read the dynamic section of ${BINARY}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[(libSDL2|libopenal)[^]]*\\]" needed "${dynamic}")
if(needed)
    message(FATAL_ERROR "${BINARY} needs at start-up: ${needed}\n"
        "Add the newly called functions to app/LazyLibraries.cpp.")
endif()
message("PASS")
