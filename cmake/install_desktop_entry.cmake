# Install-time script: puts the program into the desktop's menus.
#
# Writes vozaza-rozazar.desktop and the program's icon (PNG 48, 128, 256 and SVG, in the hicolor
# theme). A program folder inside the home folder is a personal installation: the entry goes to the
# user's data folder ($XDG_DATA_HOME, else ~/.local/share). Any other program folder gets them
# under its own share/ folder.
#
# Expects VR_DESKTOP_SOURCE: the folder that holds the icon files.

set(_app vozaza-rozazar)

# The program folder as the installed program will see it (absolute, without DESTDIR).
get_filename_component(_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
cmake_path(NORMAL_PATH _prefix)

set(_home "$ENV{HOME}")
set(_personal FALSE)
if(_home AND IS_ABSOLUTE "${_home}")
  cmake_path(NORMAL_PATH _home)
  # A home folder that is the file system's root (system accounts) makes nothing personal.
  if(NOT _home STREQUAL "/")
    cmake_path(IS_PREFIX _home "${_prefix}" NORMALIZE _personal)
  endif()
endif()

if(_personal)
  set(_data "$ENV{XDG_DATA_HOME}")
  if(NOT _data OR NOT IS_ABSOLUTE "${_data}")
    set(_data "${_home}/.local/share")
  endif()
else()
  set(_data "${_prefix}/share")
endif()
set(_data "$ENV{DESTDIR}${_data}")

# Exec: the program's path, quoted when it holds a character the desktop entry format reserves.
set(_exe "${_prefix}/${_app}")
set(_exec "${_exe}")
string(REPLACE "%" "%%" _exec "${_exec}")
if(_exec MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" _exec "${_exec}")
  string(REPLACE "\"" "\\\"" _exec "${_exec}")
  string(REPLACE "`" "\\`" _exec "${_exec}")
  string(REPLACE "$" "\\$" _exec "${_exec}")
  set(_exec "\"${_exec}\"")
endif()
# A value of the file format itself escapes its backslashes once more.
string(REPLACE "\\" "\\\\" _exec "${_exec}")
string(REPLACE "\\" "\\\\" _path "${_prefix}")

set(_entry "[Desktop Entry]
Type=Application
Version=1.4
Name=Vozaza Rozazar
GenericName=County hunting logbook
Comment=Log QSOs county by county and track the USA-CA county award
Exec=${_exec}
Path=${_path}
Icon=${_app}
Terminal=false
Categories=Network;HamRadio;
Keywords=ham;radio;county;award;log;QSO;ADIF;
")

set(_entry_file "${_data}/applications/${_app}.desktop")
message(STATUS "Installing: ${_entry_file}")
file(WRITE "${_entry_file}" "${_entry}")

foreach(_size 48 128 256)
  file(INSTALL "${VR_DESKTOP_SOURCE}/${_app}-${_size}.png"
       DESTINATION "${_data}/icons/hicolor/${_size}x${_size}/apps"
       RENAME "${_app}.png")
endforeach()
file(INSTALL "${VR_DESKTOP_SOURCE}/${_app}.svg" DESTINATION "${_data}/icons/hicolor/scalable/apps")
