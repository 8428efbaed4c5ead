# The Windows build's libraries from the SDK (VESKAR_WINSDK_ROOT, set by the toolchain file),
# under the names the Linux build gets from pkg-config, so every target links them alike.
foreach(library CRYPTOPP:cryptopp QRENCODE:qrencode)
    string(REPLACE ":" ";" parts ${library})
    list(GET parts 0 name)
    list(GET parts 1 file)
    add_library(PkgConfig::${name} INTERFACE IMPORTED)
    set_target_properties(PkgConfig::${name} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${VESKAR_WINSDK_ROOT}/deps/include
        INTERFACE_LINK_LIBRARIES ${VESKAR_WINSDK_ROOT}/deps/lib/lib${file}.a)
endforeach()

# A Windows program finds its DLLs beside itself: bin/ (the folder to copy to a desk PC) and
# tests/ get the Qt libraries, the plugins the client loads and the MinGW runtime.
set(veskar_qt_dlls Core Gui Widgets Network)
set(veskar_qt_plugins platforms/qwindows.dll platforms/qoffscreen.dll imageformats/qjpeg.dll
    imageformats/qgif.dll imageformats/qico.dll styles/qwindowsvistastyle.dll)
file(GLOB veskar_runtime_dlls ${VESKAR_WINSDK_ROOT}/runtime/*.dll)
set(veskar_runtime_commands)
foreach(folder bin tests)
    set(target_dir ${CMAKE_BINARY_DIR}/${folder})
    foreach(module ${veskar_qt_dlls})
        list(APPEND veskar_runtime_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different
            ${VESKAR_WINSDK_ROOT}/qt5/bin/Qt5${module}.dll ${target_dir}/)
    endforeach()
    foreach(plugin ${veskar_qt_plugins})
        get_filename_component(plugin_dir ${plugin} DIRECTORY)
        list(APPEND veskar_runtime_commands
            COMMAND ${CMAKE_COMMAND} -E make_directory ${target_dir}/${plugin_dir}
            COMMAND ${CMAKE_COMMAND} -E copy_if_different
            ${VESKAR_WINSDK_ROOT}/qt5/plugins/${plugin} ${target_dir}/${plugin_dir}/)
    endforeach()
    list(APPEND veskar_runtime_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different
        ${veskar_runtime_dlls} ${target_dir}/)
endforeach()
list(APPEND veskar_runtime_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different
    ${VESKAR_WINSDK_ROOT}/qt5/bin/Qt5Test.dll ${CMAKE_BINARY_DIR}/tests/)
add_custom_target(veskar_windows_runtime ${veskar_runtime_commands} VERBATIM)
