# Installation under CMAKE_INSTALL_PREFIX (the Makefile's `make install` passes ~/.local unless PREFIX
# says otherwise): the program and the two tools, the desktop entry with its MIME types and its Compress
# and Extract actions, the application icon in the hicolor theme, and the context-menu entries of the
# common file managers (see cmake/InstallFileManagers.cmake). The desktop and icon caches are refreshed
# when their tools exist and nothing is staged under DESTDIR. Every file is listed in the prefix's own
# manifest, share/brambole/install_manifest.txt, which the installed bin/brambole-uninstall (and
# `make uninstall` from any clone) reads: removing the install needs no build folder.

include(GNUInstallDirs)

install(TARGETS brambole RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
foreach(tool IN ITEMS brambole-7z brambole-lunzip)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  endif()
endforeach()

install(PROGRAMS "${PROJECT_SOURCE_DIR}/scripts/uninstall" DESTINATION "${CMAKE_INSTALL_BINDIR}"
        RENAME brambole-uninstall)

install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/brambole.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

# The entries name the installed program by its absolute path (a prefix such as ~/.local/bin is often not
# on the desktop session's PATH), so they are written at install time, when the prefix is known.
install(CODE "
  set(BRAMBOLE_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(BRAMBOLE_STAGING_DIR \"${CMAKE_CURRENT_BINARY_DIR}/install-staging\")
")
install(SCRIPT "${PROJECT_SOURCE_DIR}/cmake/InstallFileManagers.cmake")
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    find_program(update_desktop update-desktop-database)
    if(update_desktop)
      execute_process(COMMAND "${update_desktop}" -q "${CMAKE_INSTALL_PREFIX}/share/applications")
    endif()
    find_program(update_icons gtk-update-icon-cache)
    if(update_icons AND EXISTS "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor")
      execute_process(COMMAND "${update_icons}" -q -t -f "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor")
    endif()
  endif()
]])

# Last: the prefix's manifest, every file above and itself, with the paths as they will be once any
# DESTDIR staging is copied into place.
install(CODE [[
  set(brambole_manifest "${CMAKE_INSTALL_PREFIX}/share/brambole/install_manifest.txt")
  set(brambole_listed "")
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    if(NOT "$ENV{DESTDIR}" STREQUAL "")
      string(LENGTH "$ENV{DESTDIR}" staged)
      string(SUBSTRING "${file}" 0 ${staged} head)
      if(head STREQUAL "$ENV{DESTDIR}")
        string(SUBSTRING "${file}" ${staged} -1 file)
      endif()
    endif()
    string(APPEND brambole_listed "${file}\n")
  endforeach()
  string(APPEND brambole_listed "${brambole_manifest}\n")
  message(STATUS "Installing: $ENV{DESTDIR}${brambole_manifest}")
  file(WRITE "$ENV{DESTDIR}${brambole_manifest}" "${brambole_listed}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "$ENV{DESTDIR}${brambole_manifest}")
]])
