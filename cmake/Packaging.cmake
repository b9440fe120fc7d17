# How Kerrowan is installed and packed. On Linux two .debs: kerrowan, the
# desktop program (the program, its port helper, a desktop entry, its icon
# at three sizes, AppStream metadata, a manual page) whose postinst gives
# the helper alone the right to listen on port 162, for members of the
# group kerrowan; and kerrowan-listen, the headless program with no toolkit
# (the program, its systemd units, its manual page and JSON schema). On
# Windows a zip of both programs and a README.txt.

set(KERROWAN_APP_ID org.kerrowan.Kerrowan)
set(KERROWAN_HOMEPAGE "https://github.com/kerrowan/kerrowan" CACHE STRING
  "The project's home page, named by the package and the AppStream metadata")
set(KERROWAN_MAINTAINER "Kerrowan developers <kerrowan@users.noreply.github.com>" CACHE STRING
  "Who the .deb names as its maintainer")

set(CPACK_PACKAGE_NAME kerrowan)
set(CPACK_PACKAGE_VENDOR Kerrowan)
set(CPACK_PACKAGE_HOMEPAGE_URL ${KERROWAN_HOMEPAGE})
set(CPACK_PACKAGE_CONTACT ${KERROWAN_MAINTAINER})
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "See at a glance what an SNMP agent really sends")
  install(TARGETS kerrowan kerrowan-listen RUNTIME DESTINATION .)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(KERROWAN_WINDOWS_KIND 32-bit)
    set(KERROWAN_WINDOWS_SUFFIX win32)
  else()
    set(KERROWAN_WINDOWS_KIND 64-bit)
    set(KERROWAN_WINDOWS_SUFFIX win64)
  endif()
  # libgcrypt and libgpg-error are linked into the program: their versions,
  # where their source is, and their licence go with it.
  foreach(library gcrypt gpg-error)
    find_file(KERROWAN_${library}_HEADER ${library}.h REQUIRED)
    file(STRINGS ${KERROWAN_${library}_HEADER} version REGEX "^#define (GCRYPT|GPG_ERROR)_VERSION \"")
    string(REGEX REPLACE ".*\"(.*)\".*" "\\1" version "${version}")
    string(TOUPPER ${library} name)
    string(REPLACE "-" "_" name ${name})
    set(KERROWAN_${name}_VERSION ${version})
  endforeach()
  set(KERROWAN_SOURCE https://github.com/kerrowan/kerrowan)
  # Notepad on older Windows shows a text file with bare line feeds as one line.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(/usr/share/common-licenses/LGPL-2.1 LGPL-2.1.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LGPL-2.1.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME kerrowan-${PROJECT_VERSION}-${KERROWAN_WINDOWS_SUFFIX})
  include(CPack)
  return()
endif()

set(KERROWAN_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(KERROWAN_SCREENSHOT_URL "${KERROWAN_HOMEPAGE}/raw/main/docs/window.png")
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME kerrowan)
install(TARGETS kerrowan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS kerrowan-bind RUNTIME DESTINATION ${KERROWAN_HELPER_DIR})

# The manual page, the copyright and the changelog, as Debian keeps them:
# compressed with gzip -9n, so that the same sources give the same bytes.
set(KERROWAN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/kerrowan)
install(FILES ${KERROWAN_PACKAGING}/linux/copyright DESTINATION ${KERROWAN_DOC_DIR})
set(KERROWAN_GZIPPED)
foreach(page kerrowan.1 kerrowan-listen.1 changelog)
  configure_file(${KERROWAN_PACKAGING}/linux/${page}.in ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND gzip -9nc ${page} > ${page}.gz
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${page}
    COMMENT "Compressing ${page}")
  list(APPEND KERROWAN_GZIPPED ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz)
endforeach()
add_custom_target(kerrowan_docs ALL DEPENDS ${KERROWAN_GZIPPED})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kerrowan.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${KERROWAN_DOC_DIR})

# The headless program, its own package: no toolkit, no desktop files; its
# units are not enabled on install.
set(KERROWAN_LISTEN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/kerrowan-listen)
install(TARGETS kerrowan-listen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT kerrowan-listen)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kerrowan-listen.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT kerrowan-listen)
install(FILES ${KERROWAN_PACKAGING}/linux/copyright ${PROJECT_SOURCE_DIR}/docs/kerrowan-listen.schema.json
  ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${KERROWAN_LISTEN_DOC_DIR} COMPONENT kerrowan-listen)
install(FILES ${KERROWAN_PACKAGING}/linux/kerrowan-listen.socket ${KERROWAN_PACKAGING}/linux/kerrowan-listen.service
  DESTINATION /lib/systemd/system COMPONENT kerrowan-listen)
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
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL kerrowan kerrowan-listen)
set(CPACK_DEBIAN_KERROWAN_PACKAGE_NAME kerrowan)
set(CPACK_DEBIAN_KERROWAN-LISTEN_PACKAGE_NAME kerrowan-listen)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# Its dependencies are the libraries the programs really link (Qt 6 and the
# C++ runtime), setcap and addgroup for the postinst.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_KERROWAN_PACKAGE_DEPENDS "adduser, libcap2-bin")
# The headless program's: the C++ runtime and libgcrypt alone, and adduser
# for its service's user; the window package brings the port helper.
set(CPACK_DEBIAN_KERROWAN-LISTEN_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_KERROWAN-LISTEN_PACKAGE_SUGGESTS "kerrowan")
# Each package's summary first: what CPack would put before it is left unset.
string(CONCAT CPACK_DEBIAN_KERROWAN_DESCRIPTION
  "See at a glance what an SNMP agent really sends\n"
  "Press Receive and Kerrowan listens on UDP port 162 for up to five seconds\n"
  "and shows what the first datagram carries: SNMPv1, SNMPv2c and SNMPv3 traps\n"
  "and informs, every field and binding, SNMPv3 verified and decrypted for the\n"
  "users set up, informs acknowledged.\n"
  "Listening on port 162 goes through a small helper program, the only file\n"
  "given CAP_NET_BIND_SERVICE; members of the group kerrowan may start it.\n"
  "Nothing runs as root or setuid.")
string(CONCAT CPACK_DEBIAN_KERROWAN-LISTEN_DESCRIPTION
  "Headless SNMP trap receiver writing JSON lines\n"
  "kerrowan-listen takes every SNMP trap and inform that comes to UDP port 162\n"
  "and writes each to standard output as text or as one JSON object a line:\n"
  "SNMPv3 verified and decrypted with no engine-ID list, informs acknowledged,\n"
  "the system's drops counted, bindings named from the MIB files, every\n"
  "datagram written or counted as not written. Its systemd socket unit binds\n"
  "port 162 and hands it to the service, which runs with no privilege at all\n"
  "and writes to the journal; neither is enabled on install.")
set(KERROWAN_MAINTAINER_SCRIPTS)
set(KERROWAN_LISTEN_MAINTAINER_SCRIPTS)
foreach(script postinst postrm)
  configure_file(${KERROWAN_PACKAGING}/linux/${script}.in ${script} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  list(APPEND KERROWAN_MAINTAINER_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/${script})
  configure_file(${KERROWAN_PACKAGING}/linux/listen-${script}.in listen/${script} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  list(APPEND KERROWAN_LISTEN_MAINTAINER_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/listen/${script})
endforeach()
set(CPACK_DEBIAN_KERROWAN_PACKAGE_CONTROL_EXTRA ${KERROWAN_MAINTAINER_SCRIPTS})
set(CPACK_DEBIAN_KERROWAN-LISTEN_PACKAGE_CONTROL_EXTRA ${KERROWAN_LISTEN_MAINTAINER_SCRIPTS})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
