# Checks cmake/OrvanTestSuites.cmake on a fake test executable whose listing holds plain, typed,
# parameterised and disabled suites: one ctest entry per suite (or neighbouring suites together up to a
# number of cases), one per case for the suites that must have their own processes, none for disabled
# cases, the scheduling properties on each, and a listing failure reported.
#   cmake -D SCRIPT=<OrvanTestSuites.cmake> -D WORK=<dir> -P suites_script_check.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(lister ${WORK}/fake_test)
file(WRITE ${lister} [=[#!/bin/sh
[ "$1" = "--gtest_list_tests" ] || exit 3
[ "$ORVAN_CHECK_ENV" = "yes" ] || exit 4
cat <<'LIST'
DString.
  IntegerAppends
  DISABLED_Slow
Singleton.
  StartsOnce
  StopsOnce
Typed/0.  # TypeParam = int
  Reads
Values/Param.
  Holds/0  # GetParam() = 1
  Holds/1  # GetParam() = 2
DISABLED_Whole.
  Any
OnlyDisabled.
  DISABLED_One
LIST
]=])
file(CHMOD ${lister} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(run_script out rc_out)
    execute_process(COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=${lister} -D CTEST_FILE=${WORK}/suites.cmake
        -D WORKING_DIR=${WORK} -D TIMEOUT=900 -D CASE_TIMEOUT=300 ${ARGN} -P ${SCRIPT}
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    set(${rc_out} ${rc} PARENT_SCOPE)
    if(EXISTS ${WORK}/suites.cmake)
        file(READ ${WORK}/suites.cmake text)
    else()
        set(text "")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

run_script(text rc "-DENVIRONMENT=ORVAN_CHECK_ENV=yes|OTHER=1" "-DOWN_PROCESS=Singleton")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the script failed on a good listing")
endif()

set(failures "")
foreach(expected
        "add_test([=[DString]=] [=[${lister}]=] [=[--gtest_filter=DString.*]=])"
        "add_test([=[Singleton.StartsOnce]=] [=[${lister}]=] [=[--gtest_filter=Singleton.StartsOnce]=])"
        "add_test([=[Singleton.StopsOnce]=] [=[${lister}]=] [=[--gtest_filter=Singleton.StopsOnce]=])"
        "add_test([=[Typed/0]=] [=[${lister}]=] [=[--gtest_filter=Typed/0.*]=])"
        "add_test([=[Values/Param]=] [=[${lister}]=] [=[--gtest_filter=Values/Param.*]=])"
        "ENVIRONMENT [=[ORVAN_CHECK_ENV=yes;OTHER=1]=]"
        "# 5 ctest tests for 6 cases")
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
        list(APPEND failures "missing: ${expected}")
    endif()
endforeach()
foreach(unexpected "Singleton]=]" "DISABLED_" "OnlyDisabled" "gtest_filter=Singleton.*")
    string(FIND "${text}" "${unexpected}" at)
    if(NOT at EQUAL -1)
        list(APPEND failures "unexpected: ${unexpected}")
    endif()
endforeach()

# Neighbouring suites share an entry up to three cases; a suite that must be alone is.
run_script(text rc "-DENVIRONMENT=ORVAN_CHECK_ENV=yes" "-DOWN_PROCESS=Singleton" "-DGROUP_CASES=3")
foreach(expected
        "add_test([=[DString+Typed/0]=] [=[${lister}]=] [=[--gtest_filter=DString.*:Typed/0.*]=])"
        "add_test([=[Values/Param]=] [=[${lister}]=] [=[--gtest_filter=Values/Param.*]=])"
        "add_test([=[Singleton.StopsOnce]=] [=[${lister}]=] [=[--gtest_filter=Singleton.StopsOnce]=])"
        "# 4 ctest tests for 6 cases")
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
        list(APPEND failures "grouped, missing: ${expected}")
    endif()
endforeach()
run_script(text rc "-DENVIRONMENT=ORVAN_CHECK_ENV=yes" "-DOWN_PROCESS=Singleton" "-DGROUP_CASES=3"
    "-DOWN_ENTRY=Typed/0")
foreach(expected
        "add_test([=[Typed/0]=] [=[${lister}]=] [=[--gtest_filter=Typed/0.*]=])"
        "add_test([=[DString+Values/Param]=] [=[${lister}]=] [=[--gtest_filter=DString.*:Values/Param.*]=])")
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
        list(APPEND failures "own entry, missing: ${expected}")
    endif()
endforeach()

# The scheduling properties reach every entry, the grouped ones and those of one case; no cost unless given.
foreach(cost 1000 0)
    run_script(text rc "-DENVIRONMENT=ORVAN_CHECK_ENV=yes" "-DOWN_PROCESS=Singleton" "-DPROCESSORS=2" "-DCOST=${cost}")
    string(REGEX MATCHALL "set_tests_properties" entries "${text}")
    string(REGEX MATCHALL "PROCESSORS 2 ENVIRONMENT" plain "${text}")
    string(REGEX MATCHALL "PROCESSORS 2 COST 1000 ENVIRONMENT" costly "${text}")
    list(LENGTH entries n)
    list(LENGTH plain n_plain)
    list(LENGTH costly n_costly)
    if(cost EQUAL 0)
        set(n_wanted ${n_plain})
    else()
        set(n_wanted ${n_costly})
    endif()
    if(n EQUAL 0 OR NOT n_wanted EQUAL n OR NOT n_plain EQUAL 0 AND NOT n_costly EQUAL 0)
        list(APPEND failures "cost ${cost}: ${n_plain} plain and ${n_costly} costly entries of ${n}")
    endif()
endforeach()

# A listing that fails (here: the environment is missing) fails the step and leaves no stale file.
run_script(text rc "-DOWN_PROCESS=")
if(rc EQUAL 0 OR EXISTS ${WORK}/suites.cmake)
    list(APPEND failures "a failed listing was not reported")
endif()

if(failures)
    string(REPLACE ";" "\n  " failures "${failures}")
    message(FATAL_ERROR "OrvanTestSuites.cmake:\n  ${failures}\nwritten:\n${text}")
endif()
