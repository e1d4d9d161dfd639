# Installation under CMAKE_INSTALL_PREFIX (the Makefile's `make install` passes ~/.local unless PREFIX
# says otherwise): the program and the two tools, the desktop entry with its MIME types and its Compress
# and Extract actions, the application icon in the hicolor theme, and the context-menu entries of the
# common file managers (see cmake/InstallFileManagers.cmake). The desktop and icon caches are refreshed
# when their tools exist and nothing is staged under DESTDIR. Every file lands in install_manifest.txt,
# which `make uninstall` reads.

include(GNUInstallDirs)

install(TARGETS brambole RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
foreach(tool IN ITEMS brambole-7z brambole-lunzip)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  endif()
endforeach()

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
