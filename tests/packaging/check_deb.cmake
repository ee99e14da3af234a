# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DEXPECT_BINARY=ON|OFF [-DNETWORK_MODULE=lib/.../x.so]
#       -DPROJECT_VERSION=... -DDPKG_DEB=... -DREADELF=... -DSTRINGS=... -P check_deb.cmake
# Exits with 77 (skipped) where dpkg-deb is not installed.
if(NOT DPKG_DEB)
    message(STATUS "dpkg-deb not installed: skipped")
    cmake_language(EXIT 77)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/build_deb.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/build_paths.cmake)
set(packages "${package}")

set(failures "")
macro(field name out)
    execute_process(COMMAND "${DPKG_DEB}" --field "${packages}" ${name} OUTPUT_VARIABLE ${out}
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
endmacro()
field(Package package)
field(Version version)
field(Maintainer maintainer)
field(Description description)
field(Depends depends)
field(Recommends recommends)
if(NOT package STREQUAL "sorvane")
    string(APPEND failures "  Package is '${package}'\n")
endif()
if(NOT version STREQUAL PROJECT_VERSION)
    string(APPEND failures "  Version is '${version}', not the project's ${PROJECT_VERSION}\n")
endif()
if(maintainer STREQUAL "" OR description STREQUAL "")
    string(APPEND failures "  the package needs a maintainer and a description\n")
endif()
# A synopsis of its own (no leading article, at most 80 characters) and an
# extended description whose lines fit in 80 columns.
string(REPLACE "\n" ";" description_lines "${description}")
list(POP_FRONT description_lines synopsis)
string(LENGTH "${synopsis}" synopsis_length)
if(synopsis_length GREATER 80 OR synopsis MATCHES "^(A|An|The) " OR NOT description_lines)
    string(APPEND failures "  the description needs a short synopsis and an extended text: '${description}'\n")
endif()
foreach(line IN LISTS description_lines)
    string(LENGTH "${line}" line_length)
    if(line_length GREATER 80)
        string(APPEND failures "  the description's line is longer than 80 characters: '${line}'\n")
    endif()
endforeach()
if(NOT recommends STREQUAL "hicolor-icon-theme, fonts-urw-base35 | fonts-texgyre")
    string(APPEND failures "  Recommends is '${recommends}'\n")
endif()
if(EXPECT_BINARY AND NOT depends MATCHES "libqt6[a-z]+6")
    string(APPEND failures "  Depends names no Qt 6 library: '${depends}'\n")
endif()

execute_process(COMMAND "${DPKG_DEB}" --contents "${packages}" OUTPUT_VARIABLE contents)
set(expected ./usr/share/applications/com.quembly.Sorvane.desktop
             ./usr/share/metainfo/com.quembly.Sorvane.metainfo.xml
             ./usr/share/icons/hicolor/48x48/apps/com.quembly.Sorvane.png
             ./usr/share/icons/hicolor/64x64/apps/com.quembly.Sorvane.png
             ./usr/share/icons/hicolor/128x128/apps/com.quembly.Sorvane.png
             ./usr/share/icons/hicolor/scalable/apps/com.quembly.Sorvane.svg
             ./usr/share/doc/sorvane/copyright
             ./usr/share/doc/sorvane/changelog.gz)
if(EXPECT_BINARY)
    list(APPEND expected ./usr/bin/sorvane ./usr/share/man/man1/sorvane.1.gz ./usr/${NETWORK_MODULE})
endif()
foreach(path IN LISTS expected)
    string(FIND "${contents}" " ${path}\n" at)
    if(at EQUAL -1)
        string(APPEND failures "  the package lacks ${path}\n")
    endif()
endforeach()

# The packaged program and its network module: stripped of their symbol
# tables, bound at start-up with read-only relocations (full RELRO), and with
# no search path of their own.
if(EXPECT_BINARY)
    execute_process(COMMAND "${DPKG_DEB}" -x "${packages}" "${WORK_DIR}/root")
    foreach(file usr/bin/sorvane usr/${NETWORK_MODULE})
        set(binary "${WORK_DIR}/root/${file}")
        execute_process(COMMAND "${READELF}" -S -l -d -W "${binary}" OUTPUT_VARIABLE elf RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            string(APPEND failures "  readelf cannot read ${binary}\n")
        endif()
        if(elf MATCHES " \\.symtab " OR elf MATCHES " \\.debug_" OR elf MATCHES " \\.comment ")
            string(APPEND failures "  ${file} is not stripped\n")
        endif()
        if(NOT elf MATCHES "\n  GNU_RELRO " OR NOT elf MATCHES "\\(FLAGS\\)[^\n]*BIND_NOW")
            string(APPEND failures "  ${file} is not linked with -z relro -z now\n")
        endif()
        if(elf MATCHES "\\((RUNPATH|RPATH)\\)[^\n]*")
            string(APPEND failures "  ${file} carries a search path: ${CMAKE_MATCH_0}\n")
        endif()
    endforeach()
    # Neither holds a path of the build tree to look for anything in.
    build_paths(paths "${WORK_DIR}/root/usr/bin/sorvane" "${WORK_DIR}/root/usr/${NETWORK_MODULE}")
    if(paths)
        string(APPEND failures "  the packaged program or its module holds a path of the build tree: ${paths}\n")
    endif()
    # The module's own libraries are depended on as well.
    if(NOT depends MATCHES "libqt6network6")
        string(APPEND failures "  Depends names no Qt Network library: '${depends}'\n")
    endif()
endif()

if(failures)
    message(FATAL_ERROR "The Debian package falls short:\n${failures}")
endif()
