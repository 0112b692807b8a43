# Installs Quorvane as a Linux program (cmake --install, any prefix or DESTDIR) and packs it as a
# Debian package (cpack -G DEB):
#   bin/quorvane, bin/quorvane-record, bin/quorvane-export, bin/quorvane-edit, bin/quorvane-play -> ../lib/quorvane/HeadFile.hdf
#   lib/quorvane/HeadFile.hdf              the player stub (the portable one)
#   lib/quorvane/HeadFile-windows.exe      the Windows player stub, when build-win/ has it
#   share/applications/quorvane.desktop, share/icons/hicolor/scalable/apps/*.svg
#   share/man/man1/*.1
#   share/quorvane/web/quorvane-player.js, quorvane-page.html   the web player and the exported page's template
include(GNUInstallDirs)

# The stub is a program the others copy, not a library: lib/quorvane literally rather than the
# multiarch CMAKE_INSTALL_LIBDIR, so that it lies at the same place from bin/ under every prefix.
set(QUORVANE_INSTALL_STUBDIR lib/quorvane)
# The programs look for the stub by this path from their own folder (PlayerStubSearch).
file(RELATIVE_PATH QUORVANE_STUB_FROM_PROGRAMS /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${QUORVANE_INSTALL_STUBDIR})
target_compile_definitions(quorvane_app PRIVATE QUORVANE_STUB_FOLDER_FROM_PROGRAMS="${QUORVANE_STUB_FROM_PROGRAMS}")

install(TARGETS quorvane quorvane-record quorvane-edit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(QUORVANE_EXPORT)
  install(TARGETS quorvane-export RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The stubs a recording can carry: the portable Linux one (the target portable_stub, as root; the
# host-linked one stands in, with a warning, where it was not built) and, when the Windows build
# in build-win/ exists, the Windows one for recordings sent to Windows (quorvane-play --restub).
set(QUORVANE_WINDOWS_STUB ${PROJECT_SOURCE_DIR}/build-win/bin/HeadFile.hdf
    CACHE FILEPATH "the Windows player stub (scripts/build-windows.sh)")
install(CODE "
  set(stub \"${QUORVANE_PORTABLE_STUB}\")
  if(NOT EXISTS \"\${stub}\")
    message(WARNING \"No portable player stub (scripts/build-portable-stub.sh): installing the host-linked one\")
    set(stub \"$<TARGET_FILE:HeadFile>\")
  endif()
  file(INSTALL \"\${stub}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${QUORVANE_INSTALL_STUBDIR}\" USE_SOURCE_PERMISSIONS)
  if(EXISTS \"${QUORVANE_WINDOWS_STUB}\")
    file(INSTALL \"${QUORVANE_WINDOWS_STUB}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${QUORVANE_INSTALL_STUBDIR}\"
         RENAME HeadFile-windows.exe)
  endif()
")
# quorvane-play is the stub itself, through a relative link that survives any prefix or DESTDIR.
set(play_link ${CMAKE_CURRENT_BINARY_DIR}/install/quorvane-play)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/install)
file(CREATE_LINK ${QUORVANE_STUB_FROM_PROGRAMS}/HeadFile.hdf ${play_link} SYMBOLIC)
install(FILES ${play_link} DESTINATION ${CMAKE_INSTALL_BINDIR})

set(data ${PROJECT_SOURCE_DIR}/data)
install(FILES ${data}/quorvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${data}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons FILES_MATCHING PATTERN "*.svg")
install(FILES ${PROJECT_SOURCE_DIR}/doc/man/quorvane.1 ${PROJECT_SOURCE_DIR}/doc/man/quorvane-record.1
              ${PROJECT_SOURCE_DIR}/doc/man/quorvane-play.1 ${PROJECT_SOURCE_DIR}/doc/man/quorvane-edit.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The web player for pages of one's own, and what quorvane-export needs for its HTML pages (it looks
# in bin/../share/quorvane/web).
if(QUORVANE_WEB)
  install(FILES ${QUORVANE_WEB_PLAYER} ${CMAKE_BINARY_DIR}/bin/quorvane-page.html
          DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvane/web)
endif()

# The Debian package. dpkg-shlibdeps (dpkg-dev) works out Depends from the installed programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compact screen recorder that writes self-playing files")
set(CPACK_PACKAGE_DESCRIPTION
    "A small bar records the X screen, the pointer, clicks and the microphone into one executable file that plays itself; quorvane-record records from scripts, quorvane-play plays, describes and exports recordings.")
set(CPACK_PACKAGE_CONTACT "Quorvane developers <quorvane@localhost>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorvane developers <quorvane@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The microphone records through a PulseAudio server (PipeWire's serves too).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build carries debug information; the package does not.
set(CPACK_STRIP_FILES ON)
include(CPack)
