# Run after a test executable is linked (cmake -P): lists its GoogleTest cases and writes the ctest file
# that registers one ctest test per suite ("--gtest_filter=Suite.*"), so ctest starts one process per
# suite instead of one per case. Suites named in OWN_PROCESS keep one process per case: they start and
# stop process-wide state that a second case in the same process would find already used.
#
#   -D TEST_EXECUTABLE=<file> -D CTEST_FILE=<out> -D WORKING_DIR=<dir> -D TIMEOUT=<s> -D CASE_TIMEOUT=<s>
#   -D "ENVIRONMENT=A=1;B=2" -D "OWN_PROCESS=Suite;Other" -D DISCOVERY_TIMEOUT=<s>
#
# A suite whose cases are all DISABLED_ is not registered, as ctest never ran them before either.

cmake_minimum_required(VERSION 3.25)

foreach(var TEST_EXECUTABLE CTEST_FILE WORKING_DIR TIMEOUT CASE_TIMEOUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "OrvanTestSuites.cmake: ${var} is not set")
    endif()
endforeach()
if(NOT DEFINED DISCOVERY_TIMEOUT)
    set(DISCOVERY_TIMEOUT 60)
endif()

# The environment list arrives with its separators escaped by the caller ("|" for ";").
string(REPLACE "|" ";" env_list "${ENVIRONMENT}")
string(REPLACE "|" ";" own_list "${OWN_PROCESS}")

execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env_list} ${TEST_EXECUTABLE} --gtest_list_tests
    WORKING_DIRECTORY ${WORKING_DIR}
    TIMEOUT ${DISCOVERY_TIMEOUT}
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_err
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    file(REMOVE ${CTEST_FILE})
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${rc}):\n${listing}\n${listing_err}")
endif()

# A bracket argument cannot hold "]=]"; names and paths never do.
function(orvan_quote out value)
    set(${out} "[=[${value}]=]" PARENT_SCOPE)
endfunction()

# The whole environment is one argument: set_tests_properties reads name and value pairs.
orvan_quote(env_q "${env_list}")
set(env_args " ${env_q}")
orvan_quote(exe_q "${TEST_EXECUTABLE}")
orvan_quote(wd_q "${WORKING_DIR}")

set(content "# Written by cmake/OrvanTestSuites.cmake from ${TEST_EXECUTABLE} --gtest_list_tests.\n")
set(suite "")
set(suite_cases "")
set(entry_count 0)
set(case_count 0)

# Registers the suite collected so far.
macro(orvan_flush_suite)
    if(NOT suite STREQUAL "" AND suite_cases)
        if(suite IN_LIST own_list)
            foreach(c ${suite_cases})
                orvan_quote(name_q "${suite}.${c}")
                orvan_quote(filter_q "--gtest_filter=${suite}.${c}")
                string(APPEND content "add_test(${name_q} ${exe_q} ${filter_q})\n"
                    "set_tests_properties(${name_q} PROPERTIES WORKING_DIRECTORY ${wd_q} TIMEOUT ${CASE_TIMEOUT}"
                    " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] ENVIRONMENT${env_args})\n")
                math(EXPR entry_count "${entry_count} + 1")
            endforeach()
        else()
            orvan_quote(name_q "${suite}")
            orvan_quote(filter_q "--gtest_filter=${suite}.*")
            string(APPEND content "add_test(${name_q} ${exe_q} ${filter_q})\n"
                "set_tests_properties(${name_q} PROPERTIES WORKING_DIRECTORY ${wd_q} TIMEOUT ${TIMEOUT}"
                " ENVIRONMENT${env_args})\n")
            math(EXPR entry_count "${entry_count} + 1")
        endif()
    endif()
    set(suite_cases "")
endmacro()

string(REPLACE "\n" ";" lines "${listing}")
foreach(line ${lines})
    # "Suite." or "Prefix/Suite/0.  # TypeParam = ..." opens a suite; "  Case" or "  Case/1  # GetParam()
    # = ..." is one of its cases.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        orvan_flush_suite()
        set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([^ ]+)")
        set(c "${CMAKE_MATCH_1}")
        if(NOT suite MATCHES "^DISABLED_" AND NOT c MATCHES "^DISABLED_")
            list(APPEND suite_cases "${c}")
            math(EXPR case_count "${case_count} + 1")
        endif()
    endif()
endforeach()
orvan_flush_suite()

foreach(s ${own_list})
    if(NOT content MATCHES "--gtest_filter=${s}\\.")
        message(WARNING "${TEST_EXECUTABLE}: no suite ${s} to give its own processes")
    endif()
endforeach()

string(APPEND content "# ${entry_count} ctest tests for ${case_count} cases\n")
file(WRITE ${CTEST_FILE} "${content}")
