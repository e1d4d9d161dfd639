# Runs at install time (cmake --install): writes the desktop entry and each file manager's context-menu
# entries for the prefix being installed, each in that file manager's own form, and installs them with
# file(INSTALL) so that DESTDIR is honoured and every file is recorded in install_manifest.txt.
#
# Every entry runs the installed program with an argument list, the verb first, then "--", then the
# selected paths: no file name is ever read as shell syntax (the GNOME Files scripts are /bin/sh scripts
# that hand their arguments on as "$@").
#
# Set BRAMBOLE_NAUTILUS_PYTHON=1 or 0 in the environment to force or refuse the GNOME Files extension;
# by default it is installed where the nautilus-python binding is present, and the Scripts menu entries
# are installed otherwise, where GNOME Files reads them: in the user's own data folder only.

set(templates "${BRAMBOLE_SOURCE_DIR}/resources/file-managers")
cmake_policy(PUSH)
cmake_policy(SET CMP0054 NEW)

string(RANDOM LENGTH 12 run)
set(staging "${BRAMBOLE_STAGING_DIR}/${run}")

set(bin "${CMAKE_INSTALL_PREFIX}/bin/brambole")

# The desktop entry form (also read by GLib's and KDE's launchers, and a valid shell word): quoted only
# when it must be, with ", `, $ and \ escaped inside the quotes.
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${bin}")
if(bin MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
  set(exec "\"${exec}\"")
endif()
# A literal % must be doubled in an Exec value.
string(REPLACE "%" "%%" exec "${exec}")

# The shell form, for the Scripts menu: single quotes, each ' written as '\''.
string(REPLACE "'" "'\\''" sh_exec "${bin}")
set(sh_exec "'${sh_exec}'")

# The Python form: a string literal with \ and " escaped.
string(REPLACE "\\" "\\\\" py_exec "${bin}")
string(REPLACE "\"" "\\\"" py_exec "${py_exec}")
set(py_exec "\"${py_exec}\"")

# The archive types are the desktop entry's own list: one list for every file manager.
file(READ "${BRAMBOLE_SOURCE_DIR}/resources/brambole.desktop" entry)
string(REGEX MATCH "\nMimeType=([^\n]*)" _ "${entry}")
set(archive_mimes "${CMAKE_MATCH_1}")
string(REGEX REPLACE ";$" "" py_mimes "${archive_mimes}")
string(REPLACE ";" "\", \"" py_mimes "${py_mimes}")
set(py_mimes "[\"${py_mimes}\"]")

# Writes one entry from its template with the placeholders filled, and installs it. A macro, not a
# function: file(INSTALL) records each file in a variable of the calling scope, the install manifest.
macro(brambole_install_entry template destination mode)
  file(READ "${template}" text)
  string(REPLACE "@EXEC@" "${exec}" text "${text}")
  string(REPLACE "@SH_EXEC@" "${sh_exec}" text "${text}")
  string(REPLACE "@PY_EXEC@" "${py_exec}" text "${text}")
  string(REPLACE "@PY_MIMES@" "${py_mimes}" text "${text}")
  string(REPLACE "@ARCHIVE_MIMES@" "${archive_mimes}" text "${text}")
  get_filename_component(name "${template}" NAME)
  set(staged "${staging}/${destination}/${name}")
  file(WRITE "${staged}" "${text}")
  if("${mode}" STREQUAL "executable")
    set(permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    set(permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  file(INSTALL "${staged}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${destination}" FILE_PERMISSIONS ${permissions})
endmacro()

# The main desktop entry: its Exec lines name the installed program.
string(REPLACE "\nExec=brambole " "\nExec=${exec} " entry "${entry}")
file(WRITE "${staging}/share/applications/brambole.desktop" "${entry}")
file(INSTALL "${staging}/share/applications/brambole.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")

# KDE Dolphin (and Konqueror): service menus. KDE runs a service menu from a user's folder only when it
# is executable.
foreach(name IN ITEMS brambole-compress.desktop brambole-extract.desktop)
  brambole_install_entry("${templates}/kio-servicemenus/${name}" "share/kio/servicemenus" executable)
endforeach()

# Cinnamon Nemo: actions.
foreach(name IN ITEMS brambole-compress.nemo_action brambole-extract.nemo_action brambole-extract-here.nemo_action)
  brambole_install_entry("${templates}/nemo-actions/${name}" "share/nemo/actions" plain)
endforeach()

# MATE Caja (caja-actions), PCManFM and the other file managers of the FileManager-Actions family.
foreach(name IN ITEMS brambole-compress.desktop brambole-extract.desktop brambole-extract-here.desktop)
  brambole_install_entry("${templates}/file-manager-actions/${name}" "share/file-manager/actions" plain)
endforeach()

# Xfce Thunar: the "Send To" menu (its custom actions live in the user's own uca.xml, left alone).
foreach(name IN ITEMS brambole-compress.desktop brambole-extract.desktop)
  brambole_install_entry("${templates}/thunar-sendto/${name}" "share/Thunar/sendto" plain)
endforeach()

# GNOME Files: the nautilus-python extension where the binding is present, else the Scripts menu.
set(nautilus_python "$ENV{BRAMBOLE_NAUTILUS_PYTHON}")
if(nautilus_python STREQUAL "")
  file(GLOB binding /usr/lib/*/nautilus/extensions-*/libnautilus-python.so /usr/lib/nautilus/extensions-*/libnautilus-python.so
                    /usr/lib64/nautilus/extensions-*/libnautilus-python.so)
  if(binding)
    set(nautilus_python 1)
  else()
    set(nautilus_python 0)
  endif()
endif()
# Its Scripts menu is read from the user's data folder ($XDG_DATA_HOME, else ~/.local/share) and from
# nowhere else: scripts in another prefix would never be offered, so they go only into that folder.
set(data_home "$ENV{XDG_DATA_HOME}")
if(NOT data_home MATCHES "^/")
  set(data_home "$ENV{HOME}/.local/share")
endif()
get_filename_component(data_home "${data_home}" ABSOLUTE)
get_filename_component(prefix_share "${CMAKE_INSTALL_PREFIX}/share" ABSOLUTE)
if(nautilus_python)
  brambole_install_entry("${templates}/nautilus-python/brambole.py" "share/nautilus-python/extensions" plain)
elseif(prefix_share STREQUAL data_home)
  foreach(name IN ITEMS "Compress with Brambole" "Extract with Brambole" "Extract Here with Brambole")
    brambole_install_entry("${templates}/nautilus-scripts/${name}" "share/nautilus/scripts" executable)
  endforeach()
endif()

file(REMOVE_RECURSE "${staging}")
cmake_policy(POP)
