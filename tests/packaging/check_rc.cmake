# cmake -DRC_FILE=... -DICON_DIR=... -P check_rc.cmake
# The Windows resource script can only be compiled on Windows; here it is
# read for the icon it names and the version record's key values.
file(READ "${RC_FILE}" rc)
set(failures "")
string(REGEX MATCH "ICON[ \t]+\"([^\"]+)\"" icon_line "${rc}")
if(NOT CMAKE_MATCH_1 OR NOT EXISTS "${ICON_DIR}/${CMAKE_MATCH_1}")
    string(APPEND failures "  the ICON statement names no file of ${ICON_DIR}\n")
endif()
foreach(pattern
        "FILEVERSION[ \t]+1,0,0,0" "PRODUCTVERSION[ \t]+1,0,0,0" "BLOCK[ \t]+\"040904B0\""
        "VALUE[ \t]+\"Translation\",[ \t]*0x0409,[ \t]*1200" "VALUE[ \t]+\"FileVersion\",[ \t]*\"1\\.00\""
        "VALUE[ \t]+\"ProductVersion\",[ \t]*\"1\\.00\"" "VALUE[ \t]+\"CompanyName\",[ \t]*\"Quembly\""
        "VALUE[ \t]+\"ProductName\",[ \t]*\"Sorvane\"")
    if(NOT rc MATCHES "${pattern}")
        string(APPEND failures "  no match for ${pattern}\n")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${RC_FILE} falls short:\n${failures}")
endif()
