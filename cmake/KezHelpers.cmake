# Build helpers shared by every folder.

# Our libraries are static, or shared with KEZ_SHARED_LIBS (the debug and release presets), so
# that each program holds its own code and not a copy of every library it links. With
# KEZ_SELF_CONTAINED (the release preset) the programs that ship (kez_self_contained) take the
# libraries' objects instead and load none of ours, as a static program would. The test support
# stays static either way: it carries the test framework's archive, which must be in a program
# once.
if(KEZ_SHARED_LIBS)
    set(KEZ_LIBRARY_KIND SHARED)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
else()
    set(KEZ_LIBRARY_KIND STATIC)
    # Thin archives: an archive names its objects instead of holding a second copy of them.
    foreach(lang C CXX)
        set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
        set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
    endforeach()
endif()

# Warnings for our own code only; dependencies are included as SYSTEM.
set(KEZ_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter)
# A unity source includes the .cpp files, so gcc takes each class they define for one of a
# header and warns of its members and bases from their anonymous namespaces.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND KEZ_WARNINGS -Wno-subobject-linkage)
endif()
# gcc 12 with optimisation finds out-of-bounds copies in inlined std::string concatenations
# that cannot happen (a known fault of that version); they stay warnings there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    list(APPEND KEZ_WARNINGS -Wno-error=array-bounds)
endif()

# Precompiled headers: the standard library for every library and test program, Qt Widgets as
# well for whatever links it. Each set is compiled once by a donor library and reused (a few
# hundred megabytes each in the tree, so test programs take the libraries' sets): gcc takes a
# header only with the code-generation flags it was made with, -fPIC here.
set(KEZ_PCH_STD <algorithm> <array> <atomic> <chrono> <condition_variable> <cstddef> <cstdint> <cstring>
    <deque> <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set> <sstream>
    <string> <string_view> <thread> <unordered_map> <utility> <vector>)
# Qt Test stays out, header and link: its macros name each test program's own folders, and gcc
# refuses a header made under another definition of a macro that was defined when it was made.
set(KEZ_PCH_QT <QAction> <QApplication> <QCoreApplication> <QEvent> <QFontMetrics> <QGuiApplication>
    <QHeaderView> <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QMainWindow> <QMenu> <QMouseEvent> <QPainter>
    <QPixmap> <QPointer> <QPushButton> <QScrollBar> <QString> <QStyle> <QTableView> <QTimer> <QWidget>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # ccache caches the users of a gcc header only from this kind of preprocessed output.
    set(KEZ_PCH_OPTIONS -fpch-preprocess)
endif()

# kez_links_qt(<target> <out>): "Widgets" when <target> links Qt Widgets, directly or through
# its links; "Other" when it links only other Qt modules; "" without Qt.
function(kez_links_qt target out)
    set(result "")
    set(pending ${target})
    set(seen "")
    while(pending)
        list(POP_FRONT pending next)
        if(next IN_LIST seen OR NOT TARGET ${next})
            continue()
        endif()
        list(APPEND seen ${next})
        if(next MATCHES "^Qt6::")
            if(next STREQUAL "Qt6::Widgets")
                set(${out} "Widgets" PARENT_SCOPE)
                return()
            endif()
            set(result "Other")
            continue()
        endif()
        get_target_property(links ${next} INTERFACE_LINK_LIBRARIES)
        if(next STREQUAL target)
            get_target_property(links ${next} LINK_LIBRARIES)
        endif()
        if(links)
            list(APPEND pending ${links})
        endif()
    endwhile()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

# kez_reuse_pch(<target> <donor> <headers> <links> [<options>...]): <target> takes the
# precompiled <headers> of the library <donor>, which is made on first use with the same
# warnings and links, and the compile options given (those of <target> that the headers must
# be made with, such as its optimisation).
function(kez_reuse_pch target donor headers links)
    if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
        return()
    endif()
    if(NOT TARGET ${donor})
        add_library(${donor} STATIC ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
        target_compile_options(${donor} PRIVATE ${KEZ_WARNINGS} ${KEZ_PCH_OPTIONS} ${ARGN})
        target_link_libraries(${donor} PRIVATE ${links})
        target_precompile_headers(${donor} PRIVATE ${headers})
    endif()
    target_compile_options(${target} PRIVATE ${KEZ_PCH_OPTIONS})
    target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()

# kez_add_library(<name> [DEPS <targets...>] [PUBLIC_DEPS <targets...>])
# One library per folder (KEZ_LIBRARY_KIND), made of every .cpp in it (subfolders included).
function(kez_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_DEPS" ${ARGN})
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB_RECURSE _hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT _srcs)
        set(_srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(${name} ${KEZ_LIBRARY_KIND} ${_srcs} ${_hdrs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${KEZ_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
    if(KEZ_SHARED_LIBS)
        # A program links what it got through the static library's private links.
        foreach(dep IN LISTS ARG_DEPS)
            target_link_libraries(${name} INTERFACE $<LINK_ONLY:${dep}>)
        endforeach()
    endif()
    kez_links_qt(${name} _qt)
    if(_qt STREQUAL "Widgets")
        kez_reuse_pch(${name} kez_pch_widgets "${KEZ_PCH_STD};${KEZ_PCH_QT}" Qt6::Widgets)
    elseif(_qt STREQUAL "")
        kez_reuse_pch(${name} kez_pch_std "${KEZ_PCH_STD}" "")
    endif()
endfunction()

# kez_pg_cluster_available(<out>): whether this machine can run a throwaway PostgreSQL cluster,
# that is whether `pg_config --bindir` names a folder with initdb and pg_ctl (Debian keeps them
# off PATH, and libpq's development package brings pg_config without the server). Says so once
# when it cannot.
function(kez_pg_cluster_available out)
    # Looked up anew on each configure (once per run), so that installing PostgreSQL later is seen.
    get_property(checked GLOBAL PROPERTY KEZ_PG_CHECKED)
    if(NOT checked)
        find_program(KEZ_PG_CONFIG pg_config)
        set(bindir "")
        if(KEZ_PG_CONFIG)
            execute_process(COMMAND ${KEZ_PG_CONFIG} --bindir OUTPUT_VARIABLE bindir
                            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
            if(NOT status EQUAL 0 OR NOT EXISTS "${bindir}/initdb" OR NOT EXISTS "${bindir}/pg_ctl")
                set(bindir "")
            endif()
        endif()
        if(NOT bindir)
            message(STATUS "PostgreSQL is not installed (no initdb and pg_ctl in the folder of pg_config --bindir): "
                           "the suites' PostgreSQL runs are not registered")
        endif()
        set_property(GLOBAL PROPERTY KEZ_PG_CHECKED TRUE)
        set_property(GLOBAL PROPERTY KEZ_PG_BINDIR "${bindir}")
    endif()
    get_property(bindir GLOBAL PROPERTY KEZ_PG_BINDIR)
    if(bindir)
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# kez_lighten_driver_sanitizers(<target>)
# In the sanitizer builds, the code of a test or benchmark program itself (not the libraries it
# drives, which keep every check) goes without line tables and without UBSan's vptr, alignment
# and null checks, which are 40% of its compile time: a test's own failure names its line, and a
# null or misaligned access in it still stops it under ASan.
function(kez_lighten_driver_sanitizers target)
    if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*undefined")
        target_compile_options(${target} PRIVATE -g0 -fno-sanitize=vptr,alignment,null)
    endif()
endfunction()

# kez_add_test_program(<name> LIBS <targets...> [SOURCES <files...>] [TIMEOUT <s>] [LABELS <labels...>]
#                      [COST <s>] [RESOURCE <name>] [BOTH_ENGINES] [PG_ENGINE] [CASE_BY_CASE])
# One GoogleTest program per folder of tests/. Its cases run in batches, each a CTest test of one
# process: a test suite ("<name>/<suite>"), or a part of at most KEZ_TEST_BATCH_SIZE of its cases
# ("<name>/<suite>.part<k>"), listed when CTest starts (cmake/KezTestBatches.cmake). TIMEOUT is the
# seconds one case may take; a batch may take that for each of its cases. CASE_BY_CASE makes
# every case a CTest test of its own instead (long cases that run other programs).
# RESOURCE names a resource of tests/resources.json that each test takes one slot of, so that no
# more of them run at once than it has slots (the test presets give CTest that file).
# COST is the seconds a test takes, for a run without CTest's timings of an earlier one (a clean clone): the
# costly tests start first, so that they do not run alone at the end.
# BOTH_ENGINES runs every case a second time, in tests named "remote.<name>/..." and labelled remote,
# with the default naming service's servers reached through the engine service on loopback.
# PG_ENGINE runs every case once more, in tests named "pg.<name>/..." and labelled pg, with every new
# server kept in PostgreSQL: a database per process on a cluster of the program's own in
# <build>/pg/<name>, started by the test "<name>.pg.start" and stopped by "<name>.pg.stop" (a
# CTest fixture). Only where PostgreSQL is installed.
set(KEZ_TEST_BATCH_SIZE 25 CACHE STRING "The most cases of one test suite that run in one process")
function(kez_add_test_program name)
    cmake_parse_arguments(ARG "BOTH_ENGINES;PG_ENGINE;CASE_BY_CASE" "TIMEOUT;COST;RESOURCE" "LIBS;SOURCES;LABELS"
                          ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    endif()
    if(NOT ARG_SOURCES)
        return()
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${KEZ_WARNINGS})
    # The precompiled headers of the test code: the libraries' own, or in the optimised build
    # ones of the test code's flags.
    set(pch_kind "")
    set(test_options "")
    if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
        # The code under test keeps its line tables and -O2 in the libraries, where the faults
        # only the optimiser shows are; the test code itself compiles without line tables (a
        # failing case names its line itself) and at -O0, in 0.65 of the time -O1 takes, and
        # without a section per function: every test is linked in, and the sections' headers
        # and names were a quarter of its objects.
        set(pch_kind _tests)
        set(test_options -g0 -O0 -fno-function-sections -fno-data-sections)
        target_compile_options(${name} PRIVATE ${test_options})
    endif()
    kez_lighten_driver_sanitizers(${name})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} kez_testsupport GTest::gmock GTest::gtest)
    if("Qt6::Widgets" IN_LIST ARG_LIBS)
        kez_reuse_pch(${name} kez_pch_widgets${pch_kind} "${KEZ_PCH_STD};${KEZ_PCH_QT}" Qt6::Widgets ${test_options})
    elseif(NOT ARG_LIBS MATCHES "Qt6::" AND NOT pch_kind)
        # The flag the libraries' set was made with (Qt gives it to the programs that link it).
        # The optimised tree's test code without Qt parses the standard headers itself: a set
        # of its own would be 80 MB for a few seconds of the build.
        target_compile_options(${name} PRIVATE -fPIC)
        kez_reuse_pch(${name} kez_pch_std "${KEZ_PCH_STD}" "" -fPIC)
    endif()

    # The variants, each the call that registers the batches with a prefix and properties.
    set(variants "")
    set(plain "")
    if(ARG_RESOURCE)
        list(APPEND plain RESOURCE_GROUPS ${ARG_RESOURCE}:1)
    endif()
    if(ARG_COST)
        list(APPEND plain COST ${ARG_COST})
    endif()
    _kez_test_variant(variants "" LABELS "${ARG_LABELS}" ${plain})
    if(ARG_BOTH_ENGINES)
        target_link_libraries(${name} PRIVATE kez_testsupport_remote)
        set(labels ${ARG_LABELS} remote)
        _kez_test_variant(variants remote. LABELS "${labels}" ENVIRONMENT KEZ_TEST_ENGINE=remote)
    endif()
    if(ARG_PG_ENGINE)
        kez_pg_cluster_available(pg)
    endif()
    if(ARG_PG_ENGINE AND pg)
        if(ARG_LABELS)
            message(FATAL_ERROR "kez_add_test_program(${name}): PG_ENGINE takes no LABELS")
        endif()
        if(NOT kez_testsupport_pg IN_LIST ARG_LIBS)
            target_link_libraries(${name} PRIVATE kez_testsupport_pg)
        endif()
        add_dependencies(${name} kez_pgcluster)
        set(cluster ${CMAKE_BINARY_DIR}/pg/${name})
        add_test(NAME ${name}.pg.start COMMAND kez_pgcluster start ${cluster})
        add_test(NAME ${name}.pg.stop COMMAND kez_pgcluster stop ${cluster})
        set_tests_properties(${name}.pg.start PROPERTIES FIXTURES_SETUP pg_${name} TIMEOUT 120 LABELS pg)
        set_tests_properties(${name}.pg.stop PROPERTIES FIXTURES_CLEANUP pg_${name} TIMEOUT 120 LABELS pg)
        _kez_test_variant(variants pg. LABELS pg FIXTURES_REQUIRED pg_${name} ENVIRONMENT KEZ_TEST_ENGINE=pg
                          ENVIRONMENT_MODIFICATION KEZ_TEST_PG_CLUSTER=set:${cluster})
    endif()

    if(ARG_CASE_BY_CASE)
        if(ARG_BOTH_ENGINES OR ARG_PG_ENGINE)
            message(FATAL_ERROR "kez_add_test_program(${name}): CASE_BY_CASE takes no engine variants")
        endif()
        # The discovery passes its properties on as one flat list: one label at most.
        if(ARG_LABELS)
            list(APPEND plain LABELS ${ARG_LABELS})
        endif()
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            NO_PRETTY_VALUES
            DISCOVERY_TIMEOUT 60
            PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${plain})
        return()
    endif()
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_batches_include.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT
"set(KEZ_BATCH_NAME [==[${name}]==])
set(KEZ_BATCH_EXE [==[$<TARGET_FILE:${name}>]==])
set(KEZ_BATCH_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(KEZ_BATCH_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_cases.txt]==])
set(KEZ_BATCH_SIZE ${KEZ_TEST_BATCH_SIZE})
set(KEZ_BATCH_TIMEOUT ${ARG_TIMEOUT})
set(KEZ_BATCH_VARIANTS [==[${variants}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/KezTestBatches.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# _kez_test_variant(<code> <prefix> <property> <value> ...): appends to the text <code> the call
# that registers a program's batches with <prefix> and these properties (a value may be a list).
function(_kez_test_variant code prefix)
    set(call "kez_batch_variant([=[${prefix}]=]")
    set(index 2)
    while(index LESS ARGC)
        string(APPEND call " [=[${ARGV${index}}]=]")
        math(EXPR index "${index} + 1")
    endwhile()
    set(${code} "${${code}}${call})\n" PARENT_SCOPE)
endfunction()

# kez_add_fuzz_target(<name> SOURCES <files...> LIBS <targets...> CORPUS <dir>)
# A LLVMFuzzerTestOneInput linked with a corpus-replay main, registered with CTest (label
# fuzz-corpus). With KEZ_FUZZ=ON it is a libFuzzer program instead: the corpus test runs each
# input once, and a test labelled fuzz-run fuzzes from the corpus for KEZ_FUZZ_SECONDS
# (`make fuzz`); every such target is part of the target fuzz_targets.
function(kez_add_fuzz_target name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${KEZ_WARNINGS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    if(KEZ_FUZZ)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        if(NOT TARGET fuzz_targets)
            add_custom_target(fuzz_targets)
        endif()
        add_dependencies(fuzz_targets ${name})
        add_test(NAME ${name}.corpus COMMAND ${name} -runs=0 ${ARG_CORPUS})
        add_test(NAME ${name}.fuzz COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-fuzz $<TARGET_FILE:${name}>
                                           ${ARG_CORPUS} ${CMAKE_BINARY_DIR}/fuzz-results)
        set_tests_properties(${name}.fuzz PROPERTIES LABELS fuzz-run)
    else()
        target_link_libraries(${name} PRIVATE kez_fuzzreplay)
        add_test(NAME ${name}.corpus COMMAND ${name} ${ARG_CORPUS})
    endif()
    set_tests_properties(${name}.corpus PROPERTIES TIMEOUT 120 LABELS fuzz-corpus)
endfunction()

# kez_add_bench(<name> SOURCES <files...> LIBS <targets...> [SMOKE_ARGS <args...>])
# A Google Benchmark program in <build>/bench, where `make bench` runs every bench_*;
# `make test` runs it once with a small N (label bench-smoke).
function(kez_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;SMOKE_ARGS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_compile_options(${name} PRIVATE ${KEZ_WARNINGS})
    kez_lighten_driver_sanitizers(${name})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
    # SQLite for the support that compacts the servers a benchmark keeps.
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark SQLite::SQLite3)
    if(KEZ_BUILD_TESTS)
        add_test(NAME ${name}.smoke COMMAND ${name} ${ARG_SMOKE_ARGS})
        set_tests_properties(${name}.smoke PROPERTIES TIMEOUT 300 LABELS bench-smoke)
    endif()
endfunction()

# kez_define_in_users(<target> <name> <value>)
# Defines <name> as the string <value> only in the sources of <target> that mention it. A value
# that names a build folder then keeps ccache from sharing only those few objects between
# presets and clones, not every object of the program.
function(kez_define_in_users target name value)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}")
        if(NOT source MATCHES "\\.cpp$" OR NOT EXISTS "${source}")
            continue()
        endif()
        file(STRINGS "${source}" uses REGEX "${name}" LIMIT_COUNT 1)
        if(uses)
            set_property(SOURCE "${source}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS
                         "${name}=\"${value}\"")
        endif()
    endforeach()
endfunction()

# kez_link_static_modules(<target> <scope> MODULES <pkg-config modules...> [SHARED <names...>]
#                         [EXTRA <libraries...>] FALLBACK <targets...>)
# Links <target> to the static archives of the modules, in pkg-config's static order, keeping
# the libraries named in SHARED shared, and then EXTRA (what the archives need that their
# modules do not say). Every shared object the console needs is loaded and
# bound before main runs, each symbol looked up through all of them, so the large libraries
# that few paths use are linked in. Without every archive (or without the modules) it links
# FALLBACK instead, as it does with KEZ_SHARED_LIBS: an archive inside several shared libraries
# would be there more than once. A self-contained program takes the archives in FALLBACK's place.
function(kez_link_static_modules target scope)
    cmake_parse_arguments(arg "" "" "MODULES;SHARED;EXTRA;FALLBACK" ${ARGN})
    if(KEZ_SHARED_LIBS AND NOT KEZ_SELF_CONTAINED)
        target_link_libraries(${target} ${scope} ${arg_FALLBACK})
        return()
    endif()
    set(prefix _kez_static_${target})
    pkg_check_modules(${prefix} QUIET ${arg_MODULES})
    set(libraries "")
    if(${prefix}_FOUND)
        foreach(name IN LISTS ${prefix}_STATIC_LIBRARIES)
            if(name IN_LIST arg_SHARED)
                list(APPEND libraries ${name})
                continue()
            endif()
            _kez_find_archive(${name} archive)
            if(NOT archive)
                set(libraries "")
                break()
            endif()
            list(APPEND libraries ${archive})
        endforeach()
    endif()
    if(KEZ_SHARED_LIBS)
        target_link_libraries(${target} ${scope} ${arg_FALLBACK})
        if(libraries)
            set_target_properties(${target} PROPERTIES KEZ_FALLBACK_LINKS "${arg_FALLBACK}"
                                  KEZ_STATIC_LINKS "${libraries};${arg_EXTRA};Threads::Threads")
        endif()
    elseif(libraries)
        target_link_libraries(${target} ${scope} ${libraries} ${arg_EXTRA} Threads::Threads)
    else()
        message(STATUS "${target}: static archives of ${arg_MODULES} not all found; linking shared ones")
        target_link_libraries(${target} ${scope} ${arg_FALLBACK})
    endif()
endfunction()

# kez_self_contained(<program> [ARCHIVES])
# With KEZ_SELF_CONTAINED, <program> takes the objects of every shared library of ours that it
# links, directly or through others, and links what those libraries link instead of them: it
# loads none of our libraries, starts as a static program does and runs from any folder. With
# ARCHIVES it also takes the archives of the libraries in _kez_archive_of where they are all
# installed: each shared object is loaded and bound at every start, and a program uses little
# of these. Done once every target exists, at the end of the top folder.
function(kez_self_contained target)
    cmake_parse_arguments(arg "ARCHIVES" "" "" ${ARGN})
    if(KEZ_SHARED_LIBS AND KEZ_SELF_CONTAINED)
        # A deferred call expands its arguments when it runs: the name goes in as text.
        cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _kez_take_objects [[${target}]] [[${arg_ARCHIVES}]])")
    endif()
endfunction()

# The archives, in link order, that stand for a link item of a self-contained program with
# ARCHIVES; empty when the item has none or one of them is missing.
function(_kez_archive_of item out)
    set(names "")
    if(item STREQUAL "OpenSSL::SSL" OR item STREQUAL "ssl")
        set(names ssl crypto)
    elseif(item STREQUAL "OpenSSL::Crypto" OR item STREQUAL "crypto")
        set(names crypto)
    elseif(item STREQUAL "SQLite::SQLite3")
        set(names sqlite3)
    elseif(item STREQUAL "PkgConfig::UUID")
        set(names uuid)
    elseif(item STREQUAL "PkgConfig::PUGIXML")
        set(names pugixml)
    endif()
    set(archives "")
    foreach(name IN LISTS names)
        _kez_find_archive(${name} archive)
        if(NOT archive)
            set(archives "")
            break()
        endif()
        list(APPEND archives ${archive})
    endforeach()
    set(${out} ${archives} PARENT_SCOPE)
endfunction()

# The installed static archive lib<name>.a, empty without it.
function(_kez_find_archive name out)
    find_library(KEZ_STATIC_ARCHIVE_${name} NAMES lib${name}.a)
    if(KEZ_STATIC_ARCHIVE_${name})
        set(${out} ${KEZ_STATIC_ARCHIVE_${name}} PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

# No <library>_EXPORTS macro for our shared libraries (none uses it), so that their objects are
# those of a static build of the same flags and the compiler cache serves both.
function(_kez_no_export_macros directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "SHARED_LIBRARY")
            set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        _kez_no_export_macros(${subdirectory})
    endforeach()
endfunction()
if(KEZ_SHARED_LIBS AND KEZ_SELF_CONTAINED)
    # A deferred call expands its arguments when it runs, at the top folder.
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _kez_no_export_macros ${PROJECT_SOURCE_DIR})
endif()

# Whether <item> names a shared library that this project builds.
function(_kez_is_own_shared item out)
    set(${out} FALSE PARENT_SCOPE)
    if(TARGET ${item})
        get_target_property(imported ${item} IMPORTED)
        get_target_property(type ${item} TYPE)
        if(NOT imported AND type STREQUAL "SHARED_LIBRARY")
            set(${out} TRUE PARENT_SCOPE)
        endif()
    endif()
endfunction()

# The link items of <target> that name a target or library (not the folder markers CMake keeps
# for links made in another folder), with $<LINK_ONLY:...> unwrapped.
function(_kez_link_items target property out)
    get_target_property(items ${target} ${property})
    set(result "")
    foreach(item IN LISTS items)
        if(item MATCHES "^::@" OR item STREQUAL "items-NOTFOUND")
            continue()
        endif()
        if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
            set(item ${CMAKE_MATCH_1})
        endif()
        list(APPEND result ${item})
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_kez_take_objects target archives)
    _kez_link_items(${target} LINK_LIBRARIES pending)
    set(ours "")
    set(others "")
    set(seen "")
    while(pending)
        list(POP_FRONT pending item)
        if(item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${item})
        _kez_is_own_shared(${item} own)
        if(NOT own)
            list(APPEND others ${item})
            continue()
        endif()
        list(APPEND ours ${item})
        _kez_link_items(${item} LINK_LIBRARIES links)
        _kez_link_items(${item} INTERFACE_LINK_LIBRARIES interface)
        list(APPEND links ${interface})
        get_target_property(fallback ${item} KEZ_FALLBACK_LINKS)
        if(fallback)
            list(REMOVE_ITEM links ${fallback})
            get_target_property(archives ${item} KEZ_STATIC_LINKS)
            list(APPEND links ${archives})
        endif()
        list(APPEND pending ${links})
    endwhile()
    # What stays linked must not bring one of our shared libraries back in.
    foreach(item IN LISTS others)
        if(TARGET ${item})
            get_target_property(imported ${item} IMPORTED)
            if(NOT imported)
                _kez_link_items(${item} INTERFACE_LINK_LIBRARIES links)
                foreach(link IN LISTS links)
                    _kez_is_own_shared("${link}" own)
                    if(own)
                        message(FATAL_ERROR "kez_self_contained(${target}): ${item} links the shared ${link}")
                    endif()
                endforeach()
            endif()
        endif()
    endforeach()
    if(archives)
        # A library of OpenSSL's in another shared object would meet a second copy in the program.
        foreach(item IN LISTS others)
            if(item MATCHES "PostgreSQL|^pq$")
                message(FATAL_ERROR "kez_self_contained(${target} ARCHIVES): ${item} loads OpenSSL itself")
            endif()
        endforeach()
        set(linked "")
        foreach(item IN LISTS others)
            _kez_archive_of("${item}" found)
            if(found)
                list(APPEND linked ${found})
            else()
                list(APPEND linked ${item})
            endif()
        endforeach()
        set(others ${linked})
    endif()
    set_property(TARGET ${target} PROPERTY LINK_LIBRARIES ${others})
    # It loads none of our libraries, so it runs in the build tree with its installed run path:
    # the room CMake would leave there for the install's rewrite is a row of empty entries,
    # which the loader reads as the working folder, searched first for every library.
    set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
    foreach(library IN LISTS ours)
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:${library}>)
        target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
        target_include_directories(${target} SYSTEM PRIVATE
                                   $<TARGET_PROPERTY:${library},INTERFACE_SYSTEM_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_DEFINITIONS>)
        target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_OPTIONS>)
    endforeach()
endfunction()
