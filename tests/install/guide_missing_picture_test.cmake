cmake_minimum_required(VERSION 3.25)
# A guide whose picture is missing or unreadable fails the build and leaves no PDF behind; with
# the picture in place the PDF is written.
#   cmake -DMAKEGUIDE=<makeguide> -DPICTURE=<a png> -DWORK=<folder> -P guide_missing_picture_test.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/images")
file(WRITE "${WORK}/guide.md" "# Title\n\nText.\n\n![A window](images/window.png)\n")

function(make_guide expect_ok what)
  file(REMOVE "${WORK}/Manuvel.PDF")
  execute_process(COMMAND "${MAKEGUIDE}" "${WORK}/guide.md" "${WORK}/Manuvel.PDF"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(EXISTS "${WORK}/Manuvel.PDF.part")
    message(FATAL_ERROR "${what}: makeguide left a partial PDF behind")
  endif()
  if(expect_ok)
    if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK}/Manuvel.PDF")
      message(FATAL_ERROR "${what}: makeguide failed: ${err}")
    endif()
  else()
    if(rc EQUAL 0 OR EXISTS "${WORK}/Manuvel.PDF")
      message(FATAL_ERROR "${what}: makeguide wrote a PDF")
    endif()
    if(NOT err MATCHES "images/window.png")
      message(FATAL_ERROR "${what}: makeguide did not name the picture: ${err}")
    endif()
  endif()
endfunction()

make_guide(FALSE "missing picture")
file(WRITE "${WORK}/images/window.png" "not a picture")
make_guide(FALSE "unreadable picture")
file(COPY_FILE "${PICTURE}" "${WORK}/images/window.png")
make_guide(TRUE "picture in place")
