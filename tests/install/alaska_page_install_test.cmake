cmake_minimum_required(VERSION 3.25)
# `cmake --install` puts the Alaska reference page and the map it shows into the program
# folder, side by side.
#   cmake -DBUILD_DIR=<build tree> -DWORK=<folder> -P alaska_page_install_test.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")
set(prefix "${WORK}/opt/vr")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME --unset=DESTDIR HOME=${WORK}/home
          ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${out}${err}")
endif()

set(page "${prefix}/AlaskaJudicial.html")
if(NOT EXISTS "${page}")
  message(FATAL_ERROR "the Alaska page is not installed: ${page}")
endif()
file(READ "${page}" html)
if(NOT html MATCHES "<title>Alaska Judicial Districts and Boroughs</title>")
  message(FATAL_ERROR "the installed page lacks its title")
endif()
if(NOT html MATCHES "<img id=\"map\" src=\"([^\"/]+)\"")
  message(FATAL_ERROR "the installed page shows no map")
endif()
set(map "${prefix}/${CMAKE_MATCH_1}")
if(NOT EXISTS "${map}")
  message(FATAL_ERROR "the page's map is not installed beside it: ${map}")
endif()
file(READ "${map}" signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "the installed map is not a PNG picture: ${signature}")
endif()
