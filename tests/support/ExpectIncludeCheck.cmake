# cmake -DCONFIG=<config> -DCHECK=<checker> -DEXPECT=<PASS or a line it must print> -P ...
# Runs the include direction check and fails unless it accepted (PASS) or refused with EXPECT.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} -DCONFIG=${CONFIG} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(EXPECT STREQUAL "PASS")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "expected the check to pass, it said:\n${out}")
    endif()
elseif(result EQUAL 0)
    message(FATAL_ERROR "expected the check to fail with \"${EXPECT}\", it passed")
else()
    string(FIND "${out}" "${EXPECT}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "expected \"${EXPECT}\" in:\n${out}")
    endif()
endif()
