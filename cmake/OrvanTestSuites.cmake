# Run after a test executable is linked (cmake -P): lists its GoogleTest cases and writes the ctest file
# that registers its suites with ctest. Neighbouring suites share one ctest test ("A+B+C", run as
# "--gtest_filter=A.*:B.*:C.*") until it holds GROUP_CASES cases, so ctest starts a process for a few
# dozen cases instead of one per suite: under the sanitizers a test process costs about a second of
# CPU before its first case runs. A suite larger than GROUP_CASES has a test of its own. Suites named
# in OWN_PROCESS keep one process per case: they start and stop process-wide state that a second case
# in the same process would find already used. Suites named in OWN_ENTRY keep one process per suite.
#
#   -D TEST_EXECUTABLE=<file> -D CTEST_FILE=<out> -D WORKING_DIR=<dir> -D TIMEOUT=<s> -D CASE_TIMEOUT=<s>
#   -D "ENVIRONMENT=A=1;B=2" -D "OWN_PROCESS=Suite;Other" -D "OWN_ENTRY=Suite" -D GROUP_CASES=<n>
#   -D DISCOVERY_TIMEOUT=<s> -D PROCESSORS=<n> -D COST=<n>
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
if(NOT DEFINED PROCESSORS OR PROCESSORS STREQUAL "")
    set(PROCESSORS 1)
endif()
if(NOT DEFINED GROUP_CASES)
    set(GROUP_CASES 1)
endif()
# ctest's scheduling properties shared by every entry of the executable.
set(schedule " PROCESSORS ${PROCESSORS}")
if(DEFINED COST AND NOT COST STREQUAL "" AND NOT COST STREQUAL "0")
    string(APPEND schedule " COST ${COST}")
endif()

# The environment list arrives with its separators escaped by the caller ("|" for ";").
string(REPLACE "|" ";" env_list "${ENVIRONMENT}")
string(REPLACE "|" ";" own_list "${OWN_PROCESS}")
string(REPLACE "|" ";" entry_list "${OWN_ENTRY}")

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
set(group_suites "")
set(group_cases 0)
set(entry_count 0)
set(case_count 0)

# Registers the suites gathered for one ctest test.
macro(orvan_flush_group)
    if(group_suites)
        string(JOIN "+" group_name ${group_suites})
        list(TRANSFORM group_suites APPEND ".*" OUTPUT_VARIABLE patterns)
        string(JOIN ":" patterns ${patterns})
        orvan_quote(name_q "${group_name}")
        orvan_quote(filter_q "--gtest_filter=${patterns}")
        string(APPEND content "add_test(${name_q} ${exe_q} ${filter_q})\n"
            "set_tests_properties(${name_q} PROPERTIES WORKING_DIRECTORY ${wd_q} TIMEOUT ${TIMEOUT}"
            "${schedule} ENVIRONMENT${env_args})\n")
        math(EXPR entry_count "${entry_count} + 1")
    endif()
    set(group_suites "")
    set(group_cases 0)
endmacro()

# Adds the suite collected so far to the open group, or registers it apart.
macro(orvan_flush_suite)
    if(NOT suite STREQUAL "" AND suite_cases)
        list(LENGTH suite_cases n)
        if(suite IN_LIST own_list)
            foreach(c ${suite_cases})
                orvan_quote(name_q "${suite}.${c}")
                orvan_quote(filter_q "--gtest_filter=${suite}.${c}")
                string(APPEND content "add_test(${name_q} ${exe_q} ${filter_q})\n"
                    "set_tests_properties(${name_q} PROPERTIES WORKING_DIRECTORY ${wd_q} TIMEOUT ${CASE_TIMEOUT}"
                    " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]${schedule} ENVIRONMENT${env_args})\n")
                math(EXPR entry_count "${entry_count} + 1")
            endforeach()
        elseif(suite IN_LIST entry_list OR n GREATER_EQUAL GROUP_CASES)
            set(held_suites "${group_suites}")
            set(held_cases ${group_cases})
            set(group_suites "${suite}")
            orvan_flush_group()
            set(group_suites "${held_suites}")
            set(group_cases ${held_cases})
        else()
            math(EXPR total "${group_cases} + ${n}")
            if(total GREATER GROUP_CASES)
                orvan_flush_group()
                set(total ${n})
            endif()
            list(APPEND group_suites "${suite}")
            set(group_cases ${total})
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
orvan_flush_group()

foreach(s ${own_list} ${entry_list})
    if(NOT content MATCHES "--gtest_filter=${s}\\.")
        message(WARNING "${TEST_EXECUTABLE}: no suite ${s} to give its own processes")
    endif()
endforeach()

string(APPEND content "# ${entry_count} ctest tests for ${case_count} cases\n")
file(WRITE ${CTEST_FILE} "${content}")
