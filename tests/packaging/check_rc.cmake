# cmake -DRC_FILE=... -DICON_DIR=... -DPROJECT_VERSION=... -P check_rc.cmake
# The Windows resource script can only be compiled on Windows; here the one
# configured from its template is read for the icon it names and the version
# record's key values, which must all come from the project's version: the
# four numbers as they are, the texts as "major.minor" with two digits of minor.
file(READ "${RC_FILE}" rc)
set(failures "")
string(REGEX MATCH "ICON[ \t]+\"([^\"]+)\"" icon_line "${rc}")
if(NOT CMAKE_MATCH_1 OR NOT EXISTS "${ICON_DIR}/${CMAKE_MATCH_1}")
    string(APPEND failures "  the ICON statement names no file of ${ICON_DIR}\n")
endif()
if(NOT PROJECT_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "the project's version '${PROJECT_VERSION}' is not four numbers")
endif()
set(numbers "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},${CMAKE_MATCH_4}")
if(CMAKE_MATCH_2 LESS 10)
    set(text "${CMAKE_MATCH_1}\\.0${CMAKE_MATCH_2}")
else()
    set(text "${CMAKE_MATCH_1}\\.${CMAKE_MATCH_2}")
endif()
foreach(pattern
        "\nFILEVERSION[ \t]+${numbers}\n" "\nPRODUCTVERSION[ \t]+${numbers}\n" "BLOCK[ \t]+\"040904B0\""
        "VALUE[ \t]+\"Translation\",[ \t]*0x0409,[ \t]*1200" "VALUE[ \t]+\"FileVersion\",[ \t]*\"${text}\""
        "VALUE[ \t]+\"ProductVersion\",[ \t]*\"${text}\"" "VALUE[ \t]+\"CompanyName\",[ \t]*\"Quembly\""
        "VALUE[ \t]+\"ProductName\",[ \t]*\"Sorvane\"" "VALUE[ \t]+\"LegalCopyright\",[ \t]*\"Copyright \\(c\\) [0-9]+ Quembly\""
        "\n1[ \t]+24[ \t]+\"[^\"]+sorvane\\.manifest\"")
    if(NOT rc MATCHES "${pattern}")
        string(APPEND failures "  no match for ${pattern}\n")
    endif()
endforeach()
if(rc MATCHES "@[A-Z_]+@")
    string(APPEND failures "  the template's ${CMAKE_MATCH_0} was left unfilled\n")
endif()
if(failures)
    message(FATAL_ERROR "${RC_FILE} falls short:\n${failures}")
endif()
