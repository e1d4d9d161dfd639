# Installation under CMAKE_INSTALL_PREFIX (the Makefile's `make install` passes ~/.local unless PREFIX
# says otherwise): the program and the two tools, the desktop entry with its MIME types and its Compress
# and Extract actions, and the application icon in the hicolor theme. The desktop and icon caches are
# refreshed when their tools exist and nothing is staged under DESTDIR.

include(GNUInstallDirs)

install(TARGETS brambole RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
foreach(tool IN ITEMS brambole-7z brambole-lunzip)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  endif()
endforeach()

install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/brambole.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

# The entry's Exec lines name the installed program by its absolute path: a prefix such as ~/.local/bin
# is often not on the desktop session's PATH. The path is quoted as the desktop entry format wants it.
install(CODE "set(BRAMBOLE_DESKTOP_SOURCE \"${PROJECT_SOURCE_DIR}/resources/brambole.desktop\")")
install(CODE [[
  set(bin "${CMAKE_INSTALL_PREFIX}/bin/brambole")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${bin}")
  if(bin MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    set(quoted "\"${quoted}\"")
  endif()
  file(READ "${BRAMBOLE_DESKTOP_SOURCE}" entry)
  string(REGEX REPLACE "\nExec=brambole" "\nExec=${quoted}" entry "${entry}")
  set(dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications")
  file(MAKE_DIRECTORY "${dir}")
  message(STATUS "Installing: ${dir}/brambole.desktop")
  file(WRITE "${dir}/brambole.desktop" "${entry}")
  if("$ENV{DESTDIR}" STREQUAL "")
    find_program(update_desktop update-desktop-database)
    if(update_desktop)
      execute_process(COMMAND "${update_desktop}" -q "${dir}")
    endif()
    find_program(update_icons gtk-update-icon-cache)
    if(update_icons AND EXISTS "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor")
      execute_process(COMMAND "${update_icons}" -q -t -f "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor")
    endif()
  endif()
]])
