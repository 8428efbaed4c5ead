# Installed layout (cmake --install, and the Debian package made by CPack), under the prefix:
#   bin/veskar                  launcher: runs the client in the user's run folder
#   lib/veskar/                 the client with what it loads from beside itself: veskar-hwid,
#                               the camera module and the simulated reader libsdtapi.so
#   bin/veskar-devservice ...   the simulators, as commands
#   share/veskar/conf.ini       the settings a first start copies into the run folder
#   share/applications, share/icons   the desktop entry and its icon
#   share/doc/veskar/           README.md, devservice.md and the Debian copyright file
set(VESKAR_PRIVATE_DIR lib/veskar)

install(TARGETS veskar veskar-hwid RUNTIME DESTINATION ${VESKAR_PRIVATE_DIR})
install(TARGETS veskar-camera LIBRARY DESTINATION ${VESKAR_PRIVATE_DIR})
if(TARGET sdtapi)
    install(TARGETS sdtapi LIBRARY DESTINATION ${VESKAR_PRIVATE_DIR})
endif()
foreach(tool veskar-devservice veskar-agent veskar-card)
    if(TARGET ${tool})
        install(TARGETS ${tool} RUNTIME DESTINATION bin)
    endif()
endforeach()
install(PROGRAMS packaging/veskar-launcher.sh DESTINATION bin RENAME veskar)
install(FILES packaging/conf.ini DESTINATION share/veskar)
install(FILES packaging/veskar.desktop DESTINATION share/applications)
install(FILES resources/icons/veskar.png DESTINATION share/icons/hicolor/256x256/apps)
install(FILES README.md DESTINATION share/doc/veskar)
install(FILES simulators/service/README.md DESTINATION share/doc/veskar RENAME devservice.md)
install(FILES packaging/copyright DESTINATION share/doc/veskar) # Debian policy 12.5

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veskar)
set(CPACK_PACKAGE_VENDOR "Veskar Technology Co., Ltd.")
set(CPACK_PACKAGE_CONTACT "Veskar developers <dev@veskar.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-name verification client for internet cafés")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Verifies customers' real names at the front desk of an internet café from their identity "
    "card and a live face picture, a typed identity or an account opened by QR code. Comes with "
    "a development verification service and simulated card reader and billing agent.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries' own dependencies do not name: the fonts the forms are drawn in, the SQLite
# driver the development service loads as a plug-in, the camera's face cascades.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-noto-cjk, fonts-liberation2, libqt5sql5-sqlite, opencv-data")
include(CPack)
