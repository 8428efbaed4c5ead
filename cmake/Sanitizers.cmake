# VESKAR_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/test-sanitized uses ./build-asan). Any report ends the process with an error, so a
# test that runs into one fails. Leaks from outside libraries are suppressed by
# cmake/lsan.supp, passed to every test through the environment.
option(VESKAR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(VESKAR_SANITIZER_ENVIRONMENT "")
if(VESKAR_SANITIZE)
    set(flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${flags})
    add_link_options(${flags})
    # libjpeg-turbo keeps thread-local state. Loaded late by Qt's JPEG plug-in it lands in
    # dynamic TLS, which GCC 12's LeakSanitizer now and then misreads at exit and crashes on
    # ("Tracer caught signal 11"); loaded with every program, not only those that link the
    # photo reader, its TLS is static.
    add_link_options(
        LINKER:--push-state,--no-as-needed ${LIBJPEG_LINK_LIBRARIES} LINKER:--pop-state)
    set(VESKAR_SANITIZER_ENVIRONMENT
        "ASAN_OPTIONS=fast_unwind_on_malloc=0:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
        "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1")
endif()
