# Build helpers shared by every folder.

# Warnings for our own code only; dependencies are included as SYSTEM.
set(KEZ_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter)

# kez_add_library(<name> [DEPS <targets...>] [PUBLIC_DEPS <targets...>])
# One static library per folder, made of every .cpp in it (subfolders included).
function(kez_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_DEPS" ${ARGN})
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB_RECURSE _hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT _srcs)
        set(_srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(${name} STATIC ${_srcs} ${_hdrs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${KEZ_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
endfunction()

# kez_add_test_program(<name> LIBS <targets...> [SOURCES <files...>] [TIMEOUT <s>] [LABELS <labels...>])
# One GoogleTest program per folder of tests/; every case becomes a CTest test with a time-out.
function(kez_add_test_program name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;SOURCES;LABELS" ${ARGN})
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
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} kez_testsupport GTest::gmock GTest::gtest)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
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
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    if(KEZ_BUILD_TESTS)
        add_test(NAME ${name}.smoke COMMAND ${name} ${ARG_SMOKE_ARGS})
        set_tests_properties(${name}.smoke PROPERTIES TIMEOUT 300 LABELS bench-smoke)
    endif()
endfunction()
