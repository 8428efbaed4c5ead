# libFuzzer targets for the parsers of outside input, listed in fuzz/CMakeLists.txt.
#
# libFuzzer needs clang, while the project builds with the compiler it was configured with. So a
# plain build configures a second build of the whole project in <build>/fuzz-build with clang and
# -DVESKAR_FUZZ=ON, builds only the fuzzers there (part of the plain build's "all") and CTest
# replays each one's committed inputs through scripts/fuzz --gate. Without clang and libFuzzer
# nothing of this is built or run. scripts/fuzz explores, for as long as it is given.
option(VESKAR_FUZZ "Instrument everything for libFuzzer and build the fuzzers (needs clang)" OFF)

if(VESKAR_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
        -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    add_custom_target(veskar_fuzzers)
    # veskar_add_fuzzer(<name> LIBS <targets...>): fuzz/<name>.cpp, built into <build>/fuzzers.
    function(veskar_add_fuzzer name)
        cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
        add_executable(${name} ${CMAKE_SOURCE_DIR}/fuzz/${name}.cpp)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} veskar_common)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        set_target_properties(${name} PROPERTIES
            RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
        add_dependencies(veskar_fuzzers ${name})
    endfunction()
    return()
endif()

# The sanitized suite has fuzzers of its own build to spare: the plain build runs them.
set(fuzz_compiler "")
if(NOT VESKAR_SANITIZE)
    find_program(VESKAR_FUZZ_CXX NAMES clang++-14 clang++)
endif()
if(VESKAR_FUZZ_CXX)
    set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/fuzz-probe)
    file(WRITE ${probe}.cpp
        "#include <cstddef>\n#include <cstdint>\n"
        "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }\n")
    execute_process(COMMAND ${VESKAR_FUZZ_CXX} -fsanitize=fuzzer,address,undefined ${probe}.cpp
        -o ${probe} RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
    if(probe_result EQUAL 0)
        set(fuzz_compiler ${VESKAR_FUZZ_CXX})
    endif()
endif()

if(fuzz_compiler)
    message(STATUS "fuzzers: built with ${fuzz_compiler} in ${CMAKE_BINARY_DIR}/fuzz-build")
    include(ExternalProject)
    # With make, the second build shares the first one's job slots.
    if(CMAKE_GENERATOR MATCHES "Makefiles")
        set(fuzz_build $(MAKE) veskar_fuzzers)
    else()
        set(fuzz_build ${CMAKE_COMMAND} --build <BINARY_DIR> --target veskar_fuzzers)
    endif()
    ExternalProject_Add(veskar_fuzz_build
        SOURCE_DIR ${CMAKE_SOURCE_DIR}
        BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz-build
        CMAKE_ARGS -DCMAKE_CXX_COMPILER=${fuzz_compiler} -DVESKAR_FUZZ=ON
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESKAR_WERROR=${VESKAR_WERROR}
        BUILD_COMMAND ${fuzz_build}
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON)
    # The gate replays the committed corpus and regression inputs once: the same answer every
    # run. Exploration finds something else each time, so it only runs when asked for:
    # `ctest -C explore -L fuzz-explore` (or scripts/fuzz for long runs).
    function(veskar_add_fuzzer name)
        add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz
            --build ${CMAKE_BINARY_DIR}/fuzz-build --gate ${name})
        set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS fuzz)
        add_test(NAME ${name}_explore CONFIGURATIONS explore COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz
            --build ${CMAKE_BINARY_DIR}/fuzz-build --seconds 60 ${name})
        set_tests_properties(${name}_explore PROPERTIES TIMEOUT 300 LABELS fuzz-explore)
    endfunction()
else()
    message(STATUS "fuzzers: not built (a sanitized build, or no clang with libFuzzer)")
    function(veskar_add_fuzzer name)
    endfunction()
endif()
