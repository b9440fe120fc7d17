# How Kerrowan is installed and packed. On Linux a desktop program (the
# program, a desktop entry, its icon at three sizes and AppStream metadata)
# and a .deb whose postinst gives the program the right to listen on port
# 162; on Windows a zip of the program and a README.txt.
include(GNUInstallDirs)

set(KERROWAN_APP_ID org.kerrowan.Kerrowan)
set(KERROWAN_HOMEPAGE "https://github.com/kerrowan/kerrowan" CACHE STRING
  "The project's home page, named by the package and the AppStream metadata")
set(KERROWAN_MAINTAINER "Kerrowan developers <kerrowan@users.noreply.github.com>" CACHE STRING
  "Who the .deb names as its maintainer")

set(CPACK_PACKAGE_NAME kerrowan)
set(CPACK_PACKAGE_VENDOR Kerrowan)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "See at a glance what an SNMP agent really sends")
set(CPACK_PACKAGE_HOMEPAGE_URL ${KERROWAN_HOMEPAGE})
set(CPACK_PACKAGE_CONTACT ${KERROWAN_MAINTAINER})
set(CPACK_STRIP_FILES ON)

if(WIN32)
  install(TARGETS kerrowan RUNTIME DESTINATION .)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(KERROWAN_WINDOWS_KIND 32-bit)
    set(KERROWAN_WINDOWS_SUFFIX win32)
  else()
    set(KERROWAN_WINDOWS_KIND 64-bit)
    set(KERROWAN_WINDOWS_SUFFIX win64)
  endif()
  # Notepad on older Windows shows a text file with bare line feeds as one line.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in README.txt NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME kerrowan-${PROJECT_VERSION}-${KERROWAN_WINDOWS_SUFFIX})
  include(CPack)
  return()
endif()

set(KERROWAN_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(KERROWAN_SCREENSHOT_URL "${KERROWAN_HOMEPAGE}/raw/main/docs/window.png")
install(TARGETS kerrowan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KERROWAN_PACKAGING}/linux/${KERROWAN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${KERROWAN_PACKAGING}/linux/${KERROWAN_APP_ID}.metainfo.xml.in ${KERROWAN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${KERROWAN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon is drawn once, as SVG; its bitmaps are rendered from it.
set(KERROWAN_ICON ${KERROWAN_PACKAGING}/icons/${KERROWAN_APP_ID}.svg)
set(KERROWAN_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${KERROWAN_ICON} DESTINATION ${KERROWAN_ICON_DIR}/scalable/apps)
find_program(KERROWAN_RSVG_CONVERT rsvg-convert REQUIRED)
set(KERROWAN_ICON_BITMAPS)
foreach(size 48 256)
  set(bitmap ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}/${KERROWAN_APP_ID}.png)
  add_custom_command(OUTPUT ${bitmap}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}
    COMMAND ${KERROWAN_RSVG_CONVERT} -w ${size} -h ${size} -o ${bitmap} ${KERROWAN_ICON}
    DEPENDS ${KERROWAN_ICON}
    COMMENT "Rendering the ${size} px icon")
  install(FILES ${bitmap} DESTINATION ${KERROWAN_ICON_DIR}/${size}x${size}/apps)
  list(APPEND KERROWAN_ICON_BITMAPS ${bitmap})
endforeach()
add_custom_target(kerrowan_icons ALL DEPENDS ${KERROWAN_ICON_BITMAPS})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# Its dependencies are the libraries the program really links (Qt 6 and the
# C++ runtime), and setcap for the postinst.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS libcap2-bin)
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Press Receive and Kerrowan listens on UDP port 162 for up to five seconds,\n"
  "decodes the first datagram as an SNMP version 1 trap and shows its fields.\n"
  "Installing it lets every user listen on port 162 with it: the program file\n"
  "is given CAP_NET_BIND_SERVICE, and nothing runs as root or setuid.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${KERROWAN_PACKAGING}/linux/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
