# veskar_add_test(<name> SOURCES <files...> LIBS <targets...>)
# Registers one QtTest executable with CTest, headless and with a UTF-8 locale. Tests find the
# programs they start (veskar, veskar-devservice, ...) through VESKAR_BIN_DIR.
# The Windows build's tests run under Wine (the toolchain's emulator), which shows this machine's
# root as drive Z:, with a Chinese locale, so the ANSI code page is 936 as on a café's PC.
if(WIN32)
    set(veskar_test_root Z:)
    set(veskar_test_locale "C.UTF-8;VESKAR_WINE_LOCALE=zh_CN.UTF-8")
else()
    set(veskar_test_root)
    set(veskar_test_locale C.UTF-8)
endif()
function(veskar_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    if(VESKAR_SANITIZE)
        # Sanitized code runs several times slower, most of all on a small CI machine.
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
    elseif(WIN32)
        # So do the dialog tests under Wine.
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} veskar_common Qt5::Test)
    target_compile_definitions(${name} PRIVATE
        VESKAR_BIN_DIR="${veskar_test_root}${CMAKE_BINARY_DIR}/bin"
        VESKAR_SOURCE_DIR="${veskar_test_root}${CMAKE_SOURCE_DIR}")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;LC_ALL=${veskar_test_locale};${VESKAR_SANITIZER_ENVIRONMENT}")
    if(WIN32)
        add_dependencies(${name} veskar_windows_runtime)
        # Every program of the suite starts in the prepared prefix (tests/activex): Wine reads
        # its window handling once, at a program's start.
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_prefix)
    endif()
endfunction()
