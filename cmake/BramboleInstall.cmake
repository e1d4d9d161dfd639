# Installation under CMAKE_INSTALL_PREFIX (the Makefile's `make install` passes ~/.local unless PREFIX
# says otherwise): the program and the two tools, the desktop entry with its MIME types and its Compress
# and Extract actions, the application icon in the hicolor theme, and the context-menu entries of the
# common file managers (see cmake/InstallFileManagers.cmake). Every file is listed in the prefix's own
# manifest, share/brambole/install_manifest.txt, which the installed bin/brambole-uninstall (and
# `make uninstall` from any clone) reads: removing the install needs no build folder. The folders the
# install made are listed beside it, in install_folders.txt, so that the uninstall can remove them again
# once they are empty.
#
# Only caches that exist are refreshed (the desktop database, mimeinfo.cache, and the hicolor icon
# cache): a cache made in a user's folder would hide what other programs put there later, since GTK
# trusts an icon cache over the folder it describes.

include(GNUInstallDirs)

# First: which folders of every destination below are missing before anything is installed. Nothing
# is recorded for a staged install (DESTDIR): the folders belong to whoever copies it into place.
install(CODE "set(brambole_destinations \"${CMAKE_INSTALL_BINDIR};${CMAKE_INSTALL_DATADIR}/applications;\
${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps;share/kio/servicemenus;share/nemo/actions;\
share/file-manager/actions;share/Thunar/sendto;share/nautilus-python/extensions;share/nautilus/scripts;share/brambole\")")
install(CODE [[
  set(brambole_made_folders "")
  if("$ENV{DESTDIR}" STREQUAL "")
    foreach(destination IN LISTS brambole_destinations)
      set(folder "${CMAKE_INSTALL_PREFIX}")
      string(REPLACE "/" ";" parts "${destination}")
      foreach(part IN ITEMS "" ${parts})
        if(NOT part STREQUAL "")
          set(folder "${folder}/${part}")
        endif()
        list(FIND brambole_made_folders "${folder}" known)
        if(NOT IS_DIRECTORY "${folder}" AND known EQUAL -1)
          list(APPEND brambole_made_folders "${folder}")
        endif()
      endforeach()
    endforeach()
  endif()
]])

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
    set(apps "${CMAKE_INSTALL_PREFIX}/share/applications")
    find_program(update_desktop update-desktop-database)
    if(update_desktop AND EXISTS "${apps}/mimeinfo.cache")
      execute_process(COMMAND "${update_desktop}" -q "${apps}")
    endif()
    set(icons "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor")
    if(EXISTS "${icons}/icon-theme.cache")
      find_program(update_icons gtk-update-icon-cache)
      if(update_icons)
        execute_process(COMMAND "${update_icons}" -q -t -f "${icons}")
      else()
        # A cache older than its theme folder is passed over, and the folder read instead.
        file(TOUCH_NOCREATE "${icons}")
      endif()
    endif()
  endif()
]])

# The folders this install made, with those an earlier install into the prefix made and recorded.
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    set(brambole_folders_file "${CMAKE_INSTALL_PREFIX}/share/brambole/install_folders.txt")
    # A destination that received nothing (the GNOME Files extension's, without the binding) was not made.
    set(made "")
    foreach(folder IN LISTS brambole_made_folders)
      if(IS_DIRECTORY "${folder}")
        list(APPEND made "${folder}")
      endif()
    endforeach()
    if(EXISTS "${brambole_folders_file}")
      file(STRINGS "${brambole_folders_file}" earlier)
      list(PREPEND made ${earlier})
      list(REMOVE_DUPLICATES made)
    endif()
    list(JOIN made "\n" listed)
    if(NOT listed STREQUAL "")
      string(APPEND listed "\n")
    endif()
    message(STATUS "Installing: ${brambole_folders_file}")
    file(WRITE "${brambole_folders_file}" "${listed}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${brambole_folders_file}")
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
