cmake_minimum_required(VERSION 3.25)
# `cmake --install` puts the program into the desktop's menus: a valid vozaza-rozazar.desktop whose
# Exec line names the installed program, and the icon in four forms. A program folder inside the
# home folder uses the user's data folder; any other uses the program folder's share/.
#   cmake -DBUILD_DIR=<build tree> -DWORK=<folder> -P desktop_entry_test.cmake

file(REMOVE_RECURSE "${WORK}")
set(home "${WORK}/home")
file(MAKE_DIRECTORY "${home}")

set(icons
  icons/hicolor/48x48/apps/vozaza-rozazar.png
  icons/hicolor/128x128/apps/vozaza-rozazar.png
  icons/hicolor/256x256/apps/vozaza-rozazar.png
  icons/hicolor/scalable/apps/vozaza-rozazar.svg)

# Installs into prefix with the given environment and checks the entry found under data.
function(check_install what prefix data expected_exec)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME --unset=DESTDIR HOME=${home} ${ARGN}
            ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: install failed: ${out}${err}")
  endif()
  foreach(f "${prefix}/vozaza-rozazar" "${prefix}/Manuvel.PDF")
    if(NOT EXISTS "${f}")
      message(FATAL_ERROR "${what}: not installed: ${f}")
    endif()
  endforeach()
  foreach(icon IN LISTS icons)
    if(NOT EXISTS "${data}/${icon}")
      message(FATAL_ERROR "${what}: icon missing: ${data}/${icon}")
    endif()
  endforeach()

  set(entry "${data}/applications/vozaza-rozazar.desktop")
  if(NOT EXISTS "${entry}")
    message(FATAL_ERROR "${what}: no desktop entry at ${entry}")
  endif()
  execute_process(COMMAND desktop-file-validate "${entry}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR out OR err)
    message(FATAL_ERROR "${what}: desktop-file-validate: ${out}${err}")
  endif()
  file(STRINGS "${entry}" lines)
  foreach(expected "Name=Vozaza Rozazar" "Exec=${expected_exec}" "Icon=vozaza-rozazar"
                   "Categories=Network;HamRadio;" "Type=Application")
    if(NOT expected IN_LIST lines)
      message(FATAL_ERROR "${what}: the entry lacks the line ${expected}:\n${lines}")
    endif()
  endforeach()
  list(FILTER lines INCLUDE REGEX "^Comment=.+")
  if(NOT lines)
    message(FATAL_ERROR "${what}: the entry has no Comment")
  endif()
endfunction()

# Into the home folder, with a blank in the folder's name: the user's data folder, Exec quoted.
set(prefix "${home}/Vozaza Rozazar")
check_install("home" "${prefix}" "${home}/.local/share" "\"${prefix}/vozaza-rozazar\"")

# The user's own data folder is honoured.
check_install("XDG_DATA_HOME" "${home}/VR" "${WORK}/xdg" "${home}/VR/vozaza-rozazar" XDG_DATA_HOME=${WORK}/xdg)

# Anywhere else: the program folder's share/, nothing in the home folder.
file(REMOVE_RECURSE "${home}/.local")
check_install("other prefix" "${WORK}/opt/vr" "${WORK}/opt/vr/share" "${WORK}/opt/vr/vozaza-rozazar")
if(EXISTS "${home}/.local")
  message(FATAL_ERROR "an installation outside the home folder wrote into it")
endif()

# A system account whose home folder is the root: still the program folder's share/.
check_install("home is /" "${WORK}/opt/sys" "${WORK}/opt/sys/share" "${WORK}/opt/sys/vozaza-rozazar" HOME=/)
