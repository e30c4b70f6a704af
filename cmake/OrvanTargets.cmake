# Helpers shared by the folder targets: each engine folder is one object library whose objects go
# into the shared library OrvanDuvariEngine; each test folder is one GoogleTest executable.

set(ORVAN_ENGINE_FOLDERS base platform graphics geodesy settings model waypoints tracks maps vectormaps
    viewer facade gps routing online charts)
set_property(GLOBAL PROPERTY ORVAN_ENGINE_OBJECT_TARGETS "")
set_property(GLOBAL PROPERTY ORVAN_ENGINE_LINK_LIBS "")

# orvan_engine_folder(<name> [LIBS lib...]): the object library orvan_<name> from every source in
# the calling folder; LIBS are linked into the engine library.
function(orvan_engine_folder name)
    cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    add_library(orvan_${name} OBJECT ${srcs})
    target_include_directories(orvan_${name} PUBLIC ${CMAKE_SOURCE_DIR}/engine ${ARG_INCLUDES})
    target_compile_definitions(orvan_${name} PRIVATE ORVAN_DATA_DIR="${ORVAN_DATA_BUILD_DIR}")
    if(ORVAN_UNITY)
        set_target_properties(orvan_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
    set_property(GLOBAL APPEND PROPERTY ORVAN_ENGINE_OBJECT_TARGETS orvan_${name})
    set_property(GLOBAL APPEND PROPERTY ORVAN_ENGINE_LINK_LIBS ${ARG_LIBS})
endfunction()

# orvan_test_folder(<name> [LIBS lib...]): the test executable test_<name> from every source in the
# calling folder, linked with the shared test helpers (tests/test_support) and registered with ctest one
# test case at a time.
function(orvan_test_folder name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT srcs)
        return()
    endif()
    add_executable(test_${name} ${srcs})
    target_link_libraries(test_${name} PRIVATE OrvanDuvariEngine OrvanTestSupport GTest::gtest GTest::gtest_main
        Threads::Threads ${ARG_LIBS})
    target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/engine ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(test_${name} PRIVATE ORVAN_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
        ORVAN_DATA_DIR="${ORVAN_DATA_BUILD_DIR}" ORVAN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
        ENVIRONMENT "ORVAN_DATA_DIR=${ORVAN_DATA_BUILD_DIR};SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()
