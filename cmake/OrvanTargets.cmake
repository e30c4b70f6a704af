# Helpers shared by the folder targets: each engine folder is one object library whose objects go
# into the shared library OrvanDuvariEngine; each test folder is one GoogleTest executable.

# The engine's layers, lowest first. A folder may include its own headers and those of the folders it
# names under USES, which must sit on lower layers; folders joined by "/" share a layer and may not use
# each other. README.md and docs/architecture.md state the same order; configuring fails when they differ.
set(ORVAN_ENGINE_LAYERS platform base graphics geodesy settings model layers waypoints tracks/maps vectormaps viewer
    facade/routing gps online/charts startup)
string(REPLACE "/" ";" ORVAN_ENGINE_FOLDERS "${ORVAN_ENGINE_LAYERS}")
# The subfolders of engine/model are layers of their own, lowest first: a model source includes the model's
# headers from its own subfolder and the ones below only, and the folder's top (its registration) sits above
# them all. tools/architecture/folder_graph.py checks it (test architecture.folder_graph) and that
# docs/architecture.md states the same order.
set(ORVAN_SUBFOLDER_LAYERS_model interfaces fields commands elements dataset forms)

string(REPLACE ";" " < " orvan_layer_order "${ORVAN_ENGINE_LAYERS}")
# orvan_check_layer_line(<line> <what>): README.md (its layout) and docs/architecture.md (its layers) must
# both state the line.
set(orvan_layers_docs ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/architecture.md)
function(orvan_check_layer_line line what)
    foreach(doc ${orvan_layers_docs})
        file(READ ${doc} text)
        string(FIND "${text}" "${line}" at)
        if(at EQUAL -1)
            file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${doc})
            message(FATAL_ERROR "${name} must state ${what} layer order as in cmake/OrvanTargets.cmake:\n    ${line}")
        endif()
    endforeach()
endfunction()
orvan_check_layer_line("${orvan_layer_order}" "the engine's")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${orvan_layers_docs})

# Each header compiled on its own (orvan_<folder>_headers) proves it includes what it uses. That needs no
# sanitizer: the sanitized and fuzz builds leave the checks out, the release build of run.sh makes them,
# and .ci/run builds them once without sanitizers (target orvan_header_checks).
if(ORVAN_SANITIZE OR ORVAN_FUZZ OR ORVAN_TSAN)
    set(orvan_header_checks_default OFF)
else()
    set(orvan_header_checks_default ON)
endif()
option(ORVAN_HEADER_CHECKS "Compile every engine and program header on its own" ${orvan_header_checks_default})
set_property(GLOBAL PROPERTY ORVAN_HEADER_CHECK_TARGETS "")
function(orvan_header_checks_target)
    get_property(checks GLOBAL PROPERTY ORVAN_HEADER_CHECK_TARGETS)
    add_custom_target(orvan_header_checks)
    if(checks)
        add_dependencies(orvan_header_checks ${checks})
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL orvan_header_checks_target)

# orvan_header_std_set(<header> <out-var>): the standard library headers (an include in angle brackets
# without a dot) that the header includes itself or through the engine's and program's headers it
# includes in quotes, sorted. What it cannot find (a quoted include outside the checkout) adds nothing:
# the set never names a header the compile does not read.
function(orvan_header_std_set file out)
    string(MAKE_C_IDENTIFIER "${file}" id)
    get_property(known GLOBAL PROPERTY ORVAN_HEADER_STD_${id} SET)
    if(known)
        get_property(std GLOBAL PROPERTY ORVAN_HEADER_STD_${id})
        set(${out} "${std}" PARENT_SCOPE)
        return()
    endif()
    # A header met again while its own includes are read (a cycle) adds nothing more.
    set_property(GLOBAL PROPERTY ORVAN_HEADER_STD_${id} "")
    get_filename_component(dir ${file} DIRECTORY)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
    set(std "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>.]+)>")
            list(APPEND std ${CMAKE_MATCH_1})
        elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
            set(inc ${CMAKE_MATCH_1})
            foreach(candidate ${dir}/${inc} ${CMAKE_SOURCE_DIR}/engine/${inc} ${CMAKE_SOURCE_DIR}/${inc})
                if(EXISTS ${candidate} AND NOT IS_DIRECTORY ${candidate})
                    get_filename_component(candidate ${candidate} ABSOLUTE)
                    orvan_header_std_set(${candidate} included)
                    list(APPEND std ${included})
                    break()
                endif()
            endforeach()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES std)
    list(SORT std)
    set_property(GLOBAL PROPERTY ORVAN_HEADER_STD_${id} "${std}")
    set(${out} "${std}" PARENT_SCOPE)
endfunction()

# The header checks' precompiled headers: each is one set of standard headers that at least
# ORVAN_HEADER_PCH_USERS of the engine's and program's headers include exactly (their own and through
# their headers), counted once over the whole tree at the first folder's configure.
set(ORVAN_HEADER_PCH_USERS 8 CACHE STRING "Headers that must share a standard set for the header checks to precompile it")
function(orvan_header_pch_plan)
    get_property(planned GLOBAL PROPERTY ORVAN_HEADER_PCH_SETS SET)
    if(planned)
        return()
    endif()
    file(GLOB_RECURSE all_headers ${CMAKE_SOURCE_DIR}/engine/*.h ${CMAKE_SOURCE_DIR}/app/*.h)
    set(keys "")
    foreach(h ${all_headers})
        orvan_header_std_set(${h} std)
        if(std)
            string(REPLACE ";" "," key "${std}")
            list(APPEND keys "${key}")
        endif()
    endforeach()
    set(sets "")
    set(distinct ${keys})
    list(REMOVE_DUPLICATES distinct)
    list(SORT distinct)
    foreach(key ${distinct})
        set(users ${keys})
        list(FILTER users INCLUDE REGEX "^${key}$")
        list(LENGTH users count)
        if(count GREATER_EQUAL ORVAN_HEADER_PCH_USERS)
            list(APPEND sets "${key}")
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY ORVAN_HEADER_PCH_SETS "${sets}")
endfunction()

# orvan_header_checks(<target> <check-folder> <include-prefix> INCLUDES dir... LIBS lib...): one tiny
# source per header of the calling folder ("#include "<include-prefix>/<header>""), built by the
# target orvan_header_checks and linked into nothing, each compiled on its own with the folder's own
# include set and libraries.
#
# Most of such a compile is the standard library's headers. A header whose own includes (and theirs)
# bring in every header of one of the planned standard sets (orvan_header_pch_plan) takes that set,
# the largest that fits, as a precompiled header read before it: the set's headers are ones the header
# reads anyway, so what it sees at its end is what it sees alone, and a header that uses a standard
# name without including (itself or through its includes) the header that declares it still fails.
# What the check no longer proves is the order: a header that used a standard name above its own
# include of it would pass; the sources that include it first still show that. Headers whose set
# fits none compile as they are.
function(orvan_header_checks target check_folder prefix)
    cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS" ${ARGN})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT headers OR NOT ORVAN_HEADER_CHECKS)
        return()
    endif()
    orvan_header_pch_plan()
    get_property(sets GLOBAL PROPERTY ORVAN_HEADER_PCH_SETS)
    # GCC takes a precompiled header only where the command line defines the macros it was made with: a
    # folder whose libraries bring compile options or definitions of their own (-pthread) takes none.
    foreach(lib ${ARG_LIBS})
        if(TARGET ${lib})
            foreach(property INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_DEFINITIONS)
                get_target_property(value ${lib} ${property})
                if(value)
                    set(sets "")
                endif()
            endforeach()
        endif()
    endforeach()
    set(used_sets "")
    foreach(h ${headers})
        set(check ${CMAKE_BINARY_DIR}/header_check/${check_folder}/${h}.cpp)
        file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${prefix}/${h}\"\n")
        orvan_header_std_set(${CMAKE_CURRENT_SOURCE_DIR}/${h} std)
        set(best none)
        set(best_size 0)
        set(index 0)
        foreach(key ${sets})
            string(REPLACE "," ";" members "${key}")
            list(LENGTH members size)
            set(fits ON)
            foreach(m ${members})
                if(NOT m IN_LIST std)
                    set(fits OFF)
                    break()
                endif()
            endforeach()
            if(fits AND size GREATER best_size)
                set(best ${index})
                set(best_size ${size})
            endif()
            math(EXPR index "${index} + 1")
        endforeach()
        list(APPEND checks_${best} ${check})
        list(APPEND used_sets ${best})
    endforeach()
    list(REMOVE_DUPLICATES used_sets)
    foreach(set_index ${used_sets})
        if(set_index STREQUAL "none")
            set(t ${target})
        else()
            set(t ${target}_std${set_index})
        endif()
        add_library(${t} OBJECT ${checks_${set_index}})
        set_property(GLOBAL APPEND PROPERTY ORVAN_HEADER_CHECK_TARGETS ${t})
        target_include_directories(${t} PRIVATE ${ARG_INCLUDES})
        target_link_libraries(${t} PRIVATE ${ARG_LIBS})
        set_target_properties(${t} PROPERTIES UNITY_BUILD OFF)
        if(NOT set_index STREQUAL "none")
            set(pch OrvanHeaderPch${set_index})
            if(NOT TARGET ${pch})
                list(GET sets ${set_index} key)
                string(REPLACE "," ";" members "${key}")
                list(TRANSFORM members PREPEND "<")
                list(TRANSFORM members APPEND ">")
                set(anchor ${CMAKE_BINARY_DIR}/header_check/${pch}.cpp)
                file(CONFIGURE OUTPUT ${anchor} CONTENT "/* The header checks' standard headers ${key}, precompiled. */\n")
                add_library(${pch} OBJECT ${anchor})
                set_target_properties(${pch} PROPERTIES UNITY_BUILD OFF)
                target_precompile_headers(${pch} PRIVATE ${members})
            endif()
            target_precompile_headers(${t} REUSE_FROM ${pch})
        endif()
    endforeach()
endfunction()

set_property(GLOBAL PROPERTY ORVAN_ENGINE_OBJECT_TARGETS "")
set_property(GLOBAL PROPERTY ORVAN_ENGINE_LINK_LIBS "")

# orvan_unity_warnings(<target>): in a unity source every file is an included one, so GCC takes a class a
# source defines with a member of that source's own anonymous-namespace type for one a header shares, which
# it is not (-Wsubobject-linkage); the file-by-file build keeps the warning.
function(orvan_unity_warnings target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# orvan_unity_file(<target> <unity-name> <sources...>): compiles the sources as one unity source of the target,
# written into the build folder with each source included by its path relative to that file. CMake's own
# unity sources include absolute paths, so two checkouts never share an object in the compiler cache; these
# read the same in every checkout. The sources stay in the target as headers (not compiled on their own).
# With FUZZ_ENTRIES each source is a fuzz target whose entry LLVMFuzzerTestOneInput takes the name
# OrvanFuzzOne_<reader> (its file name less "fuzz_") around its include, as the per-file definition does when it
# compiles alone.
function(orvan_unity_file target unity_name)
    cmake_parse_arguments(ARG "FUZZ_ENTRIES" "" "" ${ARGN})
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
    set(content "/* Unity source of ${target}, written by cmake/OrvanTargets.cmake. */\n")
    foreach(src ${ARG_UNPARSED_ARGUMENTS})
        file(RELATIVE_PATH rel ${dir} ${src})
        if(ARG_FUZZ_ENTRIES)
            get_filename_component(name ${src} NAME_WE)
            string(REGEX REPLACE "^fuzz_" "" reader ${name})
            string(APPEND content "#define LLVMFuzzerTestOneInput OrvanFuzzOne_${reader}\n"
                "#include \"${rel}\"\n#undef LLVMFuzzerTestOneInput\n")
        else()
            string(APPEND content "#include \"${rel}\"\n")
        endif()
    endforeach()
    file(CONFIGURE OUTPUT ${dir}/${unity_name} CONTENT "${content}")
    set_source_files_properties(${ARG_UNPARSED_ARGUMENTS} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${dir}/${unity_name})
endfunction()

# orvan_unity_batches(<target> <batch-size> <sources...>): the sources in unity files of up to batch-size
# each, C and C++ apart, in the order given; a source marked SKIP_UNITY_BUILD_INCLUSION compiles on its own.
function(orvan_unity_batches target size)
    foreach(lang c cpp)
        set(batch "")
        set(n 0)
        foreach(src ${ARGN})
            get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
            get_filename_component(ext ${src} LAST_EXT)
            if(skip OR NOT ext STREQUAL ".${lang}")
                continue()
            endif()
            list(APPEND batch ${src})
            list(LENGTH batch count)
            if(count EQUAL size)
                orvan_unity_file(${target} unity_${n}.${lang} ${batch})
                math(EXPR n "${n} + 1")
                set(batch "")
            endif()
        endforeach()
        if(batch)
            orvan_unity_file(${target} unity_${n}.${lang} ${batch})
        endif()
    endforeach()
endfunction()

# orvan_engine_layer(<folder> <out-var>): the index of the folder's layer in ORVAN_ENGINE_LAYERS.
function(orvan_engine_layer folder out)
    set(index 0)
    foreach(layer ${ORVAN_ENGINE_LAYERS})
        string(REPLACE "/" ";" members "${layer}")
        if(folder IN_LIST members)
            set(${out} ${index} PARENT_SCOPE)
            return()
        endif()
        math(EXPR index "${index} + 1")
    endforeach()
    message(FATAL_ERROR "engine folder ${folder} is not in ORVAN_ENGINE_LAYERS (cmake/OrvanTargets.cmake)")
endfunction()

# orvan_engine_folder(<name> [USES folder...] [LIBS lib...] [INCLUDES dir...]): the object library
# orvan_<name> from every source in the calling folder and its subfolders (headers of a subfolder are
# included as "<name>/<subfolder>/x.h"); LIBS are linked into the engine library.
#
# The folder's sources see only its own headers and those of the folders under USES (and what those
# use in turn): a per-folder directory in the build tree holds links to the allowed folders alone and
# is the target's only way into engine/, so an include that points up the layers does not build.
# The target orvan_<name>_headers compiles each header of the folder on its own with the same set.
function(orvan_engine_folder name)
    cmake_parse_arguments(ARG "" "" "USES;LIBS;INCLUDES" ${ARGN})
    orvan_engine_layer(${name} own_layer)
    set(allowed ${name})
    foreach(used ${ARG_USES})
        orvan_engine_layer(${used} used_layer)
        if(NOT used_layer LESS own_layer)
            message(FATAL_ERROR "engine folder ${name} may not use ${used}: it is not on a lower layer")
        endif()
        get_property(declared GLOBAL PROPERTY ORVAN_ENGINE_ALLOWED_${used} SET)
        if(NOT declared)
            message(FATAL_ERROR "engine folder ${name} uses ${used}, which has no target")
        endif()
        get_property(used_allowed GLOBAL PROPERTY ORVAN_ENGINE_ALLOWED_${used})
        list(APPEND allowed ${used_allowed})
    endforeach()
    list(REMOVE_DUPLICATES allowed)
    set_property(GLOBAL PROPERTY ORVAN_ENGINE_ALLOWED_${name} ${allowed})

    set(include_set ${CMAKE_BINARY_DIR}/engine_include/${name})
    file(REMOVE_RECURSE ${include_set})
    file(MAKE_DIRECTORY ${include_set})
    foreach(folder ${allowed})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/engine/${folder} ${include_set}/${folder} SYMBOLIC)
    endforeach()

    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    add_library(orvan_${name} OBJECT ${srcs})
    target_include_directories(orvan_${name} PRIVATE ${include_set} ${ARG_INCLUDES})
    # Only the program folder lookup needs the build's data path; keeping it off the other
    # sources lets the compiler cache share their objects between build folders.
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/program_dir.cpp)
        set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/program_dir.cpp PROPERTIES
            COMPILE_DEFINITIONS ORVAN_DATA_DIR="${ORVAN_DATA_BUILD_DIR}"
            SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    if(ORVAN_UNITY)
        orvan_unity_batches(orvan_${name} 16 ${srcs})
        orvan_unity_warnings(orvan_${name})
    endif()
    set_property(GLOBAL APPEND PROPERTY ORVAN_ENGINE_OBJECT_TARGETS orvan_${name})
    set_property(GLOBAL APPEND PROPERTY ORVAN_ENGINE_LINK_LIBS ${ARG_LIBS})

    orvan_header_checks(orvan_${name}_headers ${name} ${name} INCLUDES ${include_set} ${ARG_INCLUDES} LIBS ${ARG_LIBS})
endfunction()

# orvan_register_gtest(<target> [OWN_PROCESS suite...] [OWN_ENTRY suite...] [PROCESSORS n] [COST n]
# [GROUP_CASES n]): registers the GoogleTest
# executable target with ctest, neighbouring suites together up to ORVAN_TEST_GROUP_CASES cases a process
# ("A+B", "--gtest_filter=A.*:B.*"); the suites under OWN_PROCESS get one process per case, those under
# OWN_ENTRY one per suite. The cases are listed after each link (cmake/OrvanTestSuites.cmake) and the
# ctest entries follow. PROCESSORS n: each entry holds n processors while it runs (a test that runs a
# whole program with its threads and must not share its cores with two other tests). COST n: ctest starts
# entries of a higher cost first (a fresh build has no record of past times), so long entries do not end the
# run alone. GROUP_CASES n: at most n cases share an entry (instead of ORVAN_TEST_GROUP_CASES), for cases
# that take long each.
set(ORVAN_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/OrvanTestSuites.cmake)
#
# Test executables are linked at a fixed address: the loader then has nothing of theirs to relocate, which
# under the sanitizers is a seventh of every test process's start.
set(ORVAN_TEST_GROUP_CASES 40 CACHE STRING "Test cases that share one test process at most (1: a process per suite)")
function(orvan_register_gtest target)
    cmake_parse_arguments(ARG "" "PROCESSORS;GROUP_CASES;COST" "OWN_PROCESS;OWN_ENTRY" ${ARGN})
    if(NOT ARG_PROCESSORS)
        set(ARG_PROCESSORS 1)
    endif()
    if(NOT ARG_COST)
        set(ARG_COST 0)
    endif()
    if(NOT ARG_GROUP_CASES)
        set(ARG_GROUP_CASES ${ORVAN_TEST_GROUP_CASES})
    endif()
    target_link_options(${target} PRIVATE -no-pie)
    set(env "ORVAN_DATA_DIR=${ORVAN_DATA_BUILD_DIR}|SDL_VIDEODRIVER=offscreen|SDL_AUDIODRIVER=dummy")
    string(REPLACE ";" "|" own "${ARG_OWN_PROCESS}")
    string(REPLACE ";" "|" own_entry "${ARG_OWN_ENTRY}")
    set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${target}> -D CTEST_FILE=${ctest_file}
            -D WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR} -D TIMEOUT=900 -D CASE_TIMEOUT=300 -D DISCOVERY_TIMEOUT=60
            -D ENVIRONMENT=${env} -D OWN_PROCESS=${own} -D OWN_ENTRY=${own_entry}
            -D GROUP_CASES=${ARG_GROUP_CASES} -D PROCESSORS=${ARG_PROCESSORS} -D COST=${ARG_COST}
            -P ${ORVAN_TEST_SUITES_SCRIPT}
        BYPRODUCTS ${ctest_file}
        VERBATIM)
    # ctest reads the list once the executable exists; before that one entry says it is not built.
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
    file(WRITE ${include_file}
        "if(EXISTS \"${ctest_file}\")\n"
        "    include(\"${ctest_file}\")\n"
        "else()\n"
        "    add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# orvan_test_pch(<target> <sources...>): most of a test source's compile time goes to GoogleTest's header
# and the standard library; a test executable of several sources reads them once, as a precompiled header.
# The header is the same for every test executable, so it is compiled once (target OrvanTestPch, with the
# test executables' flags: position-independent as an executable, GoogleTest's and the threads' options)
# and every test executable reuses it. GCC refuses a precompiled header made with other code generation
# options (-Winvalid-pch warns then); the macros a test executable defines on the command line do not
# reach the header. The compiler cache keeps such objects only when told that the header's time stamps do
# not matter.
function(orvan_test_pch_flags target)
    # The header is made with -pthread (GoogleTest's threads): every test executable compiles with it too, not
    # only those that some library's compile options happen to bring it to.
    target_compile_options(${target} PRIVATE -pthread)
    # GCC 12 reports impossible memcpy bounds and offsets inside std::string's inlined copies when <string> comes
    # through a precompiled header at -O2 (the same library bug as the -Wno-restrict of the top level).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-stringop-overflow -Wno-stringop-overread -Wno-array-bounds)
    endif()
    if(CCACHE_PROGRAM)
        set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
            CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
    endif()
    # The test helpers' build_paths.h must come first in every test source; here it heads the header.
    set_property(TARGET ${target} PROPERTY ORVAN_BUILD_PATHS_IN_PCH ON)
endfunction()

function(orvan_test_pch target)
    list(LENGTH ARGN count)
    if(count LESS 6)
        return()
    endif()
    if(NOT TARGET OrvanTestPch)
        set(anchor ${CMAKE_BINARY_DIR}/tests/orvan_test_pch.cpp)
        file(CONFIGURE OUTPUT ${anchor} CONTENT "/* The test executables' shared precompiled header is made with this source's flags. */\n")
        add_library(OrvanTestPch OBJECT ${anchor})
        set_target_properties(OrvanTestPch PROPERTIES POSITION_INDEPENDENT_CODE OFF UNITY_BUILD OFF)
        target_compile_options(OrvanTestPch PRIVATE -fPIE -pthread)
        target_link_libraries(OrvanTestPch PRIVATE GTest::gtest Threads::Threads)
        target_precompile_headers(OrvanTestPch PRIVATE ${CMAKE_SOURCE_DIR}/tests/test_support/build_paths.h
            <gtest/gtest.h> <string> <vector> <memory> <map> <functional> <cstdint> <cstring>)
        orvan_test_pch_flags(OrvanTestPch)
    endif()
    target_precompile_headers(${target} REUSE_FROM OrvanTestPch)
    orvan_test_pch_flags(${target})
endfunction()

option(ORVAN_TEST_UNITY "Compile the test executables' sources as unity sources too" OFF)
# The most test sources one unity source holds. Sixteen rather than eight: the groups that fill up share the
# engine's headers and templates once more (a test folder of 60 files: 7 compiles instead of 11).
set(ORVAN_TEST_UNITY_GROUP 16 CACHE STRING "Test sources per unity source")

# orvan_test_lines_names(<file> <names-var> <namespaces-var> <includes-var>): the names a test source or
# header defines at file scope, as its lines that start in the first column show them (classes, aliases,
# using-declarations, functions, constants, macros), the namespaces it opens to the rest of the file
# ("using namespace") and the files it includes in quotes.
#
# For a header (HEADER) only the names outside named namespaces count: a name inside one reaches a file
# through a "using" that file states, and so shows among that file's names or namespaces.
function(orvan_test_lines_names src out used_out includes_out)
    cmake_parse_arguments(ARG "HEADER" "" "" ${ARGN})
    file(STRINGS ${src} lines REGEX "^[A-Za-z#}]")
    set(names "")
    set(used "")
    set(includes "")
    set(depth 0)
    # In a source, a function of a named namespace is the definition of that name (a shared helper that a
    # test header declares), which files bringing it with a using-declaration may meet.
    set(in_namespace "")
    foreach(line IN LISTS lines)
        if(ARG_HEADER AND line MATCHES "^namespace +[A-Za-z_][A-Za-z0-9_:]* *{")
            math(EXPR depth "${depth} + 1")
            continue()
        elseif(ARG_HEADER AND line MATCHES "^} *// *namespace +[A-Za-z_]")
            math(EXPR depth "${depth} - 1")
            continue()
        elseif(NOT ARG_HEADER AND line MATCHES "^namespace +([A-Za-z_][A-Za-z0-9_:]*) *{")
            set(in_namespace "${CMAKE_MATCH_1}::")
            continue()
        elseif(NOT ARG_HEADER AND line MATCHES "^namespace *{")
            # An anonymous namespace inside it holds the file's own helpers: plain names again.
            set(in_namespace "")
            continue()
        elseif(NOT ARG_HEADER AND line MATCHES "^} *// *namespace +[A-Za-z_]")
            set(in_namespace "")
            continue()
        elseif(line MATCHES "^#include +\"([^\"]+)\"")
            list(APPEND includes ${CMAKE_MATCH_1})
            continue()
        elseif(depth GREATER 0)
            continue()
        endif()
        if(line MATCHES "^using namespace +std::([a-z_]+::)?([a-z_]*literals)")
            # The standard's literal suffixes (10s, "x"sv): names no program may declare, so opening them
            # for the files after this one in a group changes nothing those files mean.
            continue()
        elseif(line MATCHES "^using namespace +([A-Za-z0-9_:]+)")
            list(APPEND used ${CMAKE_MATCH_1})
        elseif(line MATCHES "^using +(([A-Za-z0-9_:]*)::([A-Za-z_][A-Za-z0-9_]*))([^A-Za-z0-9_:(=]|$)")
            # A using-declaration names what it brings: two files may bring the same one.
            list(APPEND names "${CMAKE_MATCH_3}@${CMAKE_MATCH_1}")
        elseif(line MATCHES "^(namespace|template|return|typedef|extern|TEST)")
            continue()
        elseif(line MATCHES "^(class|struct|union|enum|enum class) +([A-Za-z_][A-Za-z0-9_]*)")
            list(APPEND names ${CMAKE_MATCH_2})
        elseif(line MATCHES "^using +([A-Za-z_][A-Za-z0-9_]*) *=")
            list(APPEND names ${CMAKE_MATCH_1})
        elseif(line MATCHES "^#define +([A-Za-z_][A-Za-z0-9_]*)(.*)")
            # A macro names its text: two files may define one macro alike (a default under #ifndef).
            string(REGEX REPLACE "[ \t;\\\\]+" " " text "${CMAKE_MATCH_2}")
            string(STRIP "${text}" text)
            list(APPEND names "${CMAKE_MATCH_1}@#define ${text}")
        elseif(line MATCHES "^[A-Za-z_][A-Za-z0-9_:<>,*& ]* [*&]*([A-Za-z_][A-Za-z0-9_]*) *(\\(|=|\\[|\\{|;)")
            if(in_namespace)
                list(APPEND names "${CMAKE_MATCH_1}@${in_namespace}${CMAKE_MATCH_1}")
            else()
                list(APPEND names ${CMAKE_MATCH_1})
            endif()
        endif()
    endforeach()
    set(${out} ${names} PARENT_SCOPE)
    set(${used_out} ${used} PARENT_SCOPE)
    set(${includes_out} ${includes} PARENT_SCOPE)
endfunction()

# orvan_test_file_names(<source> <names-var> <shared-var> <namespaces-var>): what decides where a test source
# may go in a unity build: the names it defines (its anonymous namespace's among them), the names the
# test headers it includes define (shared by every file that includes them, so only a file that defines
# one of them itself must stay away), and the namespaces it opens, as one text.
function(orvan_test_file_names src out shared_out used_out)
    orvan_test_lines_names(${src} names used includes)
    # The test headers it includes, and those they include in turn.
    get_filename_component(dir ${src} DIRECTORY)
    set(shared "")
    set(seen "")
    set(pending "")
    foreach(inc ${includes})
        list(APPEND pending "${dir}|${inc}")
    endforeach()
    while(pending)
        list(POP_FRONT pending item)
        string(REPLACE "|" ";" item "${item}")
        list(GET item 0 from)
        list(GET item 1 inc)
        foreach(candidate ${from}/${inc} ${CMAKE_SOURCE_DIR}/tests/${inc} ${CMAKE_SOURCE_DIR}/${inc})
            get_filename_component(candidate ${candidate} ABSOLUTE)
            if(EXISTS ${candidate} AND candidate MATCHES "/tests/" AND NOT candidate IN_LIST seen)
                list(APPEND seen ${candidate})
                orvan_test_lines_names(${candidate} header_names header_used header_includes HEADER)
                list(APPEND shared ${header_names})
                get_filename_component(header_dir ${candidate} DIRECTORY)
                foreach(next ${header_includes})
                    list(APPEND pending "${header_dir}|${next}")
                endforeach()
                break()
            endif()
        endforeach()
    endwhile()
    list(REMOVE_DUPLICATES names)
    list(REMOVE_DUPLICATES shared)
    list(REMOVE_DUPLICATES used)
    list(SORT used)
    string(REPLACE ";" "," used "${used}")
    set(${out} ${names} PARENT_SCOPE)
    set(${shared_out} ${shared} PARENT_SCOPE)
    set(${used_out} "${used}" PARENT_SCOPE)
endfunction()

# orvan_test_unity(<target> [FUZZ_ENTRIES] <sources...>): with ORVAN_TEST_UNITY a test executable's sources
# compile as unity sources too, up to ORVAN_TEST_UNITY_GROUP files to one. A file joins the first group that opens the same namespaces,
# whose files and their test headers define none of the names it defines, and whose files define none of
# the names its test headers define (orvan_test_file_names): helpers of one name in two files of a folder
# never meet. The groups are made anew at each configure; one test folder is one target. A file whose names the
# scan cannot see (a helper whose line does not start in the first column) still needs a name of its own:
# the rule for tests in docs/building-and-testing.md.
function(orvan_test_unity target)
    cmake_parse_arguments(ARG "FUZZ_ENTRIES" "" "" ${ARGN})
    if(NOT ORVAN_TEST_UNITY)
        return()
    endif()
    set(fuzz_entries "")
    if(ARG_FUZZ_ENTRIES)
        set(fuzz_entries FUZZ_ENTRIES)
    endif()
    orvan_unity_warnings(${target})
    set(groups 0)
    foreach(src ${ARG_UNPARSED_ARGUMENTS})
        orvan_test_file_names(${src} names shared used)
        set(chosen -1)
        math(EXPR last "${groups} - 1")
        if(groups GREATER 0)
            foreach(g RANGE ${last})
                list(LENGTH group_files_${g} size)
                if(size LESS ${ORVAN_TEST_UNITY_GROUP} AND "${group_used_${g}}" STREQUAL "${used}")
                    set(clash OFF)
                    foreach(n IN LISTS names)
                        string(REGEX REPLACE "@.*" "" plain "${n}")
                        if(plain IN_LIST group_shared_${g} OR
                           (plain IN_LIST group_plain_${g} AND (plain STREQUAL n OR NOT n IN_LIST group_names_${g})))
                            set(clash ON)
                            break()
                        endif()
                    endforeach()
                    foreach(n IN LISTS shared)
                        if(n IN_LIST group_plain_${g})
                            set(clash ON)
                            break()
                        endif()
                    endforeach()
                    if(NOT clash)
                        set(chosen ${g})
                        break()
                    endif()
                endif()
            endforeach()
        endif()
        if(chosen EQUAL -1)
            set(chosen ${groups})
            math(EXPR groups "${groups} + 1")
            set(group_files_${chosen} "")
            set(group_names_${chosen} "")
            set(group_plain_${chosen} "")
            set(group_shared_${chosen} "")
            set(group_used_${chosen} "${used}")
        endif()
        list(APPEND group_files_${chosen} ${src})
        list(APPEND group_names_${chosen} ${names})
        string(REGEX REPLACE "@[^;]*" "" plain_names "${names}")
        list(APPEND group_plain_${chosen} ${plain_names})
        list(APPEND group_shared_${chosen} ${shared})
    endforeach()
    if(groups GREATER 0)
        math(EXPR last "${groups} - 1")
        foreach(g RANGE ${last})
            list(LENGTH group_files_${g} size)
            if(size GREATER 1)
                orvan_unity_file(${target} group_${g}.cpp ${fuzz_entries} ${group_files_${g}})
            endif()
        endforeach()
    endif()
endfunction()

# orvan_test_folder(<name> [SUBFOLDERS] [LIBS lib...] [OWN_PROCESS suite...] [OWN_ENTRY suite...]): the test
# executable test_<name> from every source in the calling folder (SUBFOLDERS: and in its subfolders), linked with the shared test helpers (tests/test_support) and registered
# with ctest one suite at a time (orvan_register_gtest). Tests see the whole engine.
function(orvan_test_folder name)
    cmake_parse_arguments(ARG "SUBFOLDERS" "" "LIBS;OWN_PROCESS;OWN_ENTRY" ${ARGN})
    if(ARG_SUBFOLDERS)
        # The tests of a folder whose sources sit in subfolders mirror them.
        file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    else()
        file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    endif()
    if(NOT srcs)
        return()
    endif()
    add_executable(test_${name} ${srcs})
    orvan_test_pch(test_${name} ${srcs})
    orvan_test_unity(test_${name} ${srcs})
    target_link_libraries(test_${name} PRIVATE OrvanDuvariEngine OrvanTestSupport GTest::gtest OrvanTestMain
        Threads::Threads ${ARG_LIBS})
    target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/engine ${CMAKE_SOURCE_DIR}/tests)
    # Tests read the shipped data the build makes (symbols, icons, copied defaults): building one test
    # executable alone builds those too.
    foreach(data_target orvan_data orvan_symbols orvan_radar_icons orvan_skin)
        if(TARGET ${data_target})
            add_dependencies(test_${name} ${data_target})
        endif()
    endforeach()
    orvan_register_gtest(test_${name} OWN_PROCESS ${ARG_OWN_PROCESS} OWN_ENTRY ${ARG_OWN_ENTRY})
endfunction()

# ---- The program (app/): folders above the whole engine ------------------------------------------------
# The program's layers, lowest first, as app/<folder>. An app folder sees every engine folder, its own
# headers and those of the app folders it names under USES, which must sit lower; headers are included as
# "app/<folder>/..." so that app/platform never meets engine/platform. README.md and docs/architecture.md state the same order.
set(ORVAN_APP_LAYERS platform uiengine elements application navpages pages startup)

set(orvan_app_layer_order "")
foreach(layer ${ORVAN_APP_LAYERS})
    list(APPEND orvan_app_layer_order "app/${layer}")
endforeach()
string(REPLACE ";" " < " orvan_app_layer_order "${orvan_app_layer_order}")
orvan_check_layer_line("${orvan_app_layer_order}" "the program's")

set_property(GLOBAL PROPERTY ORVAN_APP_OBJECT_TARGETS "")
set_property(GLOBAL PROPERTY ORVAN_APP_LINK_LIBS "")

# orvan_app_folder(<name> [USES folder...] [LIBS lib...]): the object library orvan_app_<name> from every
# source in the calling folder and its subfolders; LIBS are linked wherever the program's objects are.
#
# As with the engine's folders, a per-folder directory in the build tree holds links to the allowed app
# folders alone (under app/), so an include that points up the program's layers does not build; the
# engine is seen whole. LIBS are private to the folder: only app/platform names SDL2, so no other folder
# can include it. The target orvan_app_<name>_headers compiles each header on its own with the same set.
function(orvan_app_folder name)
    cmake_parse_arguments(ARG "" "" "USES;LIBS" ${ARGN})
    list(FIND ORVAN_APP_LAYERS ${name} own_layer)
    if(own_layer EQUAL -1)
        message(FATAL_ERROR "app folder ${name} is not in ORVAN_APP_LAYERS (cmake/OrvanTargets.cmake)")
    endif()
    set(allowed ${name})
    foreach(used ${ARG_USES})
        list(FIND ORVAN_APP_LAYERS ${used} used_layer)
        if(used_layer EQUAL -1 OR NOT used_layer LESS own_layer)
            message(FATAL_ERROR "app folder ${name} may not use ${used}: it is not on a lower layer")
        endif()
        get_property(declared GLOBAL PROPERTY ORVAN_APP_ALLOWED_${used} SET)
        if(NOT declared)
            message(FATAL_ERROR "app folder ${name} uses ${used}, which has no target")
        endif()
        get_property(used_allowed GLOBAL PROPERTY ORVAN_APP_ALLOWED_${used})
        list(APPEND allowed ${used_allowed})
    endforeach()
    list(REMOVE_DUPLICATES allowed)
    set_property(GLOBAL PROPERTY ORVAN_APP_ALLOWED_${name} ${allowed})

    set(include_set ${CMAKE_BINARY_DIR}/app_include/${name})
    file(REMOVE_RECURSE ${include_set})
    file(MAKE_DIRECTORY ${include_set}/app)
    foreach(folder ${allowed})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/app/${folder} ${include_set}/app/${folder} SYMBOLIC)
    endforeach()

    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(orvan_app_${name} OBJECT ${srcs})
    target_include_directories(orvan_app_${name} PRIVATE ${include_set} ${CMAKE_SOURCE_DIR}/engine)
    target_link_libraries(orvan_app_${name} PRIVATE ${ARG_LIBS})
    add_dependencies(orvan_app_${name} OrvanDuvariEngine)
    if(ORVAN_UNITY)
        orvan_unity_batches(orvan_app_${name} 16 ${srcs})
        orvan_unity_warnings(orvan_app_${name})
    endif()
    set_property(GLOBAL APPEND PROPERTY ORVAN_APP_OBJECT_TARGETS orvan_app_${name})
    set_property(GLOBAL APPEND PROPERTY ORVAN_APP_LINK_LIBS ${ARG_LIBS})

    orvan_header_checks(orvan_app_${name}_headers app_${name} app/${name}
        INCLUDES ${include_set} ${CMAKE_SOURCE_DIR}/engine LIBS ${ARG_LIBS})
endfunction()

# orvan_link_app(<target>): links the objects of every app folder, the engine library and the folders'
# libraries into target (the program, and for now the app tests and benchmarks).
function(orvan_link_app target)
    get_property(objects GLOBAL PROPERTY ORVAN_APP_OBJECT_TARGETS)
    get_property(libs GLOBAL PROPERTY ORVAN_APP_LINK_LIBS)
    foreach(t ${objects})
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:${t}>)
    endforeach()
    target_link_libraries(${target} PRIVATE OrvanDuvariEngine ${libs})
endfunction()

# orvan_app_test_folder(<name> [LIBS lib...] [OWN_PROCESS suite...] [OWN_ENTRY suite...] [PROCESSORS n]
# [GROUP_CASES n] [COST n]): the test
# executable test_app_<name> from
# every source in the calling folder and its subfolders (tests/app/<name> mirrors app/<name>), linked with
# the program's objects and the shared test helpers, registered with ctest one suite at a time. Tests see the
# whole engine and program ("app/<folder>/...").
function(orvan_app_test_folder name)
    cmake_parse_arguments(ARG "" "PROCESSORS;GROUP_CASES;COST" "LIBS;OWN_PROCESS;OWN_ENTRY" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT srcs)
        return()
    endif()
    add_executable(test_app_${name} ${srcs})
    orvan_test_pch(test_app_${name} ${srcs})
    orvan_test_unity(test_app_${name} ${srcs})
    # The UI engine's part of the program's wiring list, run before the tests as the program runs it at start:
    # compiled once for every app test executable.
    if(NOT TARGET OrvanAppTestHooks)
        add_library(OrvanAppTestHooks OBJECT ${CMAKE_SOURCE_DIR}/tests/app/program_hooks_environment.cpp)
        target_include_directories(OrvanAppTestHooks PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/engine)
        target_link_libraries(OrvanAppTestHooks PRIVATE OrvanTestSupport GTest::gtest)
    endif()
    target_sources(test_app_${name} PRIVATE $<TARGET_OBJECTS:OrvanAppTestHooks>)
    orvan_link_app(test_app_${name})
    target_link_libraries(test_app_${name} PRIVATE OrvanTestSupport GTest::gtest OrvanTestMain Threads::Threads
        ${ARG_LIBS})
    target_include_directories(test_app_${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/engine
        ${CMAKE_SOURCE_DIR}/tests)
    foreach(data_target orvan_data orvan_symbols orvan_skin)
        if(TARGET ${data_target})
            add_dependencies(test_app_${name} ${data_target})
        endif()
    endforeach()
    orvan_register_gtest(test_app_${name} OWN_PROCESS ${ARG_OWN_PROCESS} OWN_ENTRY ${ARG_OWN_ENTRY}
        PROCESSORS ${ARG_PROCESSORS} GROUP_CASES ${ARG_GROUP_CASES} COST ${ARG_COST})
endfunction()
