cmake_minimum_required(VERSION 3.25)
# The built guide is a PDF of several pages whose text holds every chapter's title.
#   cmake -DPDF=<Manuvel.PDF> -P guide_pdf_test.cmake

if(NOT EXISTS "${PDF}")
  message(FATAL_ERROR "the guide was not built: ${PDF}")
endif()

execute_process(COMMAND pdfinfo "${PDF}" OUTPUT_VARIABLE info RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pdfinfo cannot read ${PDF}")
endif()
string(REGEX MATCH "Pages: *([0-9]+)" _ "${info}")
if(CMAKE_MATCH_1 LESS 8)
  message(FATAL_ERROR "the guide has ${CMAKE_MATCH_1} pages, expected several")
endif()

execute_process(COMMAND pdftotext -enc UTF-8 "${PDF}" - OUTPUT_VARIABLE text RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pdftotext cannot read ${PDF}")
endif()
string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")

set(chapters
  "First start and the station record"
  "Logging a QSO county by county"
  "The three kinds of confirmation"
  "Scores"
  "Modifying and deleting QSOs"
  "Award claims and the application"
  "The print panel and its reports"
  "ADIF import"
  "Automatic import"
  "Selective import"
  "Extract"
  "Error_Import.txt"
  "QSLToFind.txt"
  "The state maps"
  "MRC cards"
  "Looking up a county"
  "Backup")
set(missing "")
foreach(title IN LISTS chapters)
  string(FIND "${text}" "${title}" at)
  if(at EQUAL -1)
    list(APPEND missing "${title}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "the guide's text lacks: ${missing}")
endif()
