# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DPREFIX=... -DEXPECT_BINARY=ON|OFF [-DNETWORK_MODULE=lib/.../x.so]
#       -DPROJECT_VERSION=... -DREADELF=... -DOBJCOPY=... -DSTRINGS=... -DGZIP=...
#       [-DDESKTOP_FILE_VALIDATE=...] [-DAPPSTREAMCLI=...] -P check_install.cmake
include(${CMAKE_CURRENT_LIST_DIR}/build_paths.cmake)
set(app_id com.quembly.Sorvane)
string(REPLACE "." "\\." version_re "${PROJECT_VERSION}")

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(failures "")
macro(fail text)
    string(APPEND failures "  ${text}\n")
endmacro()

# The program itself, where the window's target exists.
if(EXPECT_BINARY)
    if(NOT EXISTS "${PREFIX}/bin/sorvane")
        fail("bin/sorvane is installed")
    else()
        file(READ "${PREFIX}/bin/sorvane" elf LIMIT 4 HEX)
        if(NOT elf STREQUAL "7f454c46")
            fail("bin/sorvane is an executable (ELF)")
        endif()
        # The Qt libraries are found in the system's folders, never through a
        # search path left behind by the build.
        execute_process(COMMAND "${READELF}" -d "${PREFIX}/bin/sorvane" OUTPUT_VARIABLE dynamic)
        if(dynamic MATCHES "\\((RUNPATH|RPATH)\\)[^\n]*")
            fail("bin/sorvane carries no search path: ${CMAKE_MATCH_0}")
        endif()
        # Beside it, the network module it loads at the first request, with
        # no search path either.
        if(NOT EXISTS "${PREFIX}/${NETWORK_MODULE}")
            fail("${NETWORK_MODULE} is installed")
        else()
            execute_process(COMMAND "${READELF}" -d "${PREFIX}/${NETWORK_MODULE}" OUTPUT_VARIABLE dynamic)
            if(dynamic MATCHES "\\((RUNPATH|RPATH)\\)[^\n]*")
                fail("${NETWORK_MODULE} carries no search path: ${CMAKE_MATCH_0}")
            endif()
            if(NOT dynamic MATCHES "libQt6Network")
                fail("${NETWORK_MODULE} links Qt Network: ${dynamic}")
            endif()
        endif()
        execute_process(COMMAND "${READELF}" -d "${PREFIX}/bin/sorvane" OUTPUT_VARIABLE dynamic)
        if(dynamic MATCHES "libQt6Network")
            fail("bin/sorvane leaves Qt Network to the module")
        endif()
        # Neither holds a path of the build tree to look for anything in.
        # Their debug information names the tree for a debugger, which the
        # program never reads: the strings are those of copies stripped as
        # the package's files are.
        set(stripped "")
        foreach(file bin/sorvane ${NETWORK_MODULE})
            if(EXISTS "${PREFIX}/${file}")
                get_filename_component(name "${file}" NAME)
                execute_process(COMMAND "${OBJCOPY}" --strip-all "${PREFIX}/${file}" "${PREFIX}-stripped-${name}"
                                RESULT_VARIABLE result)
                if(NOT result EQUAL 0)
                    fail("objcopy can strip a copy of ${file}")
                endif()
                list(APPEND stripped "${PREFIX}-stripped-${name}")
            endif()
        endforeach()
        build_paths(paths ${stripped})
        file(REMOVE ${stripped})
        if(paths)
            fail("bin/sorvane and its module hold no path of the build tree: ${paths}")
        endif()
        # It answers --version without a display, with the project's version.
        execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                                --unset=QT_QPA_PLATFORM "${PREFIX}/bin/sorvane" --version
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT (result EQUAL 0 AND output STREQUAL "sorvane ${PROJECT_VERSION}\n"))
            fail("bin/sorvane --version says 'sorvane ${PROJECT_VERSION}': ${result} '${output}'")
        endif()
    endif()

    # The manual page, written from the program's --help: it names the
    # version and every option the program lists.
    set(manpage "${PREFIX}/share/man/man1/sorvane.1.gz")
    if(NOT EXISTS "${manpage}")
        fail("share/man/man1/sorvane.1.gz is installed")
    else()
        execute_process(COMMAND "${GZIP}" -dc "${manpage}" OUTPUT_VARIABLE man RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            fail("the manual page is gzip data")
        endif()
        if(NOT man MATCHES "\n\\.TH SORVANE \"1\" [^\n]*\"sorvane ${version_re}\"")
            fail("the manual page's header names sorvane ${PROJECT_VERSION}")
        endif()
        foreach(piece [[.SH NAME
sorvane \- ]] ".SH SYNOPSIS" [[\fB\-h\fR, \fB\-\-help\fR]] [[\fB\-v\fR, \fB\-\-version\fR]])
            string(FIND "${man}" "${piece}" at)
            if(at EQUAL -1)
                fail("the manual page holds ${piece}")
            endif()
        endforeach()
    endif()
endif()

# The copyright in Debian's machine-readable form, and the changelog whose
# latest entry is this version, compressed without a name or time stamp.
set(docdir "${PREFIX}/share/doc/sorvane")
if(NOT EXISTS "${docdir}/copyright")
    fail("share/doc/sorvane/copyright is installed")
else()
    file(READ "${docdir}/copyright" copyright)
    foreach(piece "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
            "\nFiles: *\nCopyright: 2026 Quembly\nLicense: MIT\n" "\nLicense: MIT\n Permission is hereby granted")
        string(FIND "${copyright}" "${piece}" at)
        if(at EQUAL -1)
            fail("the copyright file holds ${piece}")
        endif()
    endforeach()
endif()
if(NOT EXISTS "${docdir}/changelog.gz")
    fail("share/doc/sorvane/changelog.gz is installed")
else()
    file(READ "${docdir}/changelog.gz" gzip_header LIMIT 10 HEX)
    # ID 1f8b, method 08, no flags (so no file name), time stamp 0, best compression (02).
    if(NOT gzip_header MATCHES "^1f8b08000000000002")
        fail("changelog.gz is made by gzip -9n (header ${gzip_header})")
    endif()
    execute_process(COMMAND "${GZIP}" -dc "${docdir}/changelog.gz" OUTPUT_VARIABLE changelog)
    if(NOT changelog MATCHES "^sorvane \\(${version_re}\\) ")
        fail("the changelog's latest entry is version ${PROJECT_VERSION}")
    endif()
endif()

# The desktop entry.
set(desktop "${PREFIX}/share/applications/${app_id}.desktop")
if(NOT EXISTS "${desktop}")
    fail("share/applications/${app_id}.desktop is installed")
else()
    file(STRINGS "${desktop}" lines)
    foreach(line "[Desktop Entry]" "Type=Application" "Name=Sorvane" "Exec=sorvane" "Icon=${app_id}"
            "Categories=Development;WebDevelopment;")
        list(FIND lines "${line}" at)
        if(at EQUAL -1)
            fail("the desktop entry has the line ${line}")
        endif()
    endforeach()
endif()

# The icon in the hicolor theme, each a PNG of its own size, and as SVG.
foreach(size 16 32 48 64 128)
    set(icon "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/${app_id}.png")
    if(NOT EXISTS "${icon}")
        fail("the ${size}x${size} icon is installed")
    else()
        file(READ "${icon}" head LIMIT 24 HEX)
        string(SUBSTRING "${head}" 0 16 signature)
        string(SUBSTRING "${head}" 32 8 width_hex)
        string(SUBSTRING "${head}" 40 8 height_hex)
        math(EXPR width "0x${width_hex}")
        math(EXPR height "0x${height_hex}")
        if(NOT signature STREQUAL "89504e470d0a1a0a")
            fail("the ${size}x${size} icon is a PNG")
        endif()
        if(NOT (width EQUAL size AND height EQUAL size))
            fail("the ${size}x${size} icon is ${width}x${height}")
        endif()
    endif()
endforeach()

set(scalable "${PREFIX}/share/icons/hicolor/scalable/apps/${app_id}.svg")
if(NOT EXISTS "${scalable}")
    fail("the scalable icon is installed")
else()
    file(READ "${scalable}" svg)
    if(NOT svg MATCHES "^<\\?xml [^\n]*\n<svg xmlns=\"http://www.w3.org/2000/svg\" ")
        fail("the scalable icon is an SVG document")
    endif()
endif()

# The AppStream metainfo, pointing at the desktop entry.
set(metainfo "${PREFIX}/share/metainfo/${app_id}.metainfo.xml")
if(NOT EXISTS "${metainfo}")
    fail("share/metainfo/${app_id}.metainfo.xml is installed")
else()
    file(READ "${metainfo}" xml)
    foreach(piece "<id>${app_id}</id>" "<launchable type=\"desktop-id\">${app_id}.desktop</launchable>"
            "<release version=\"${PROJECT_VERSION}\"" "<developer_name>Quembly</developer_name>" "<summary>" "<description>"
            "<content_rating" "<metadata_license>" "<project_license>MIT</project_license>")
        string(FIND "${xml}" "${piece}" at)
        if(at EQUAL -1)
            fail("the metainfo holds ${piece}")
        endif()
    endforeach()
endif()

if(DESKTOP_FILE_VALIDATE AND EXISTS "${desktop}")
    execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${desktop}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT (result EQUAL 0 AND output STREQUAL ""))
        fail("desktop-file-validate accepts the entry: ${output}")
    endif()
else()
    message(STATUS "desktop-file-validate not installed: skipped")
endif()

if(APPSTREAMCLI AND EXISTS "${metainfo}")
    execute_process(COMMAND "${APPSTREAMCLI}" validate --pedantic --no-net --no-color "${metainfo}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX MATCH "(^|\n)[EW]: [^\n]*" complaint "${output}")
    if(NOT (result EQUAL 0 AND complaint STREQUAL ""))
        fail("appstreamcli validate passes without errors or warnings: ${output}")
    endif()

    # What a software centre's catalogue makes of the tree: the component is
    # kept, with an icon of 64 pixels or more (smaller ones alone get it
    # dropped as icon-not-found).
    set(compose_dir "${PREFIX}-compose")
    file(REMOVE_RECURSE "${compose_dir}")
    execute_process(COMMAND "${APPSTREAMCLI}" compose --no-net --no-color --prefix=/ "--result-root=${compose_dir}"
                            --origin=sorvane "${PREFIX}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(catalogue "${compose_dir}/share/swcatalog/xml/sorvane.xml.gz")
    set(composed "")
    if(EXISTS "${catalogue}")
        execute_process(COMMAND "${GZIP}" -dc "${catalogue}" OUTPUT_VARIABLE composed)
    endif()
    if(NOT result EQUAL 0 OR output MATCHES "E: |W: |Run failed")
        fail("appstreamcli compose accepts the tree: ${output}")
    endif()
    if(NOT composed MATCHES "<id>${app_id}</id>")
        fail("the composed catalogue holds ${app_id}: ${composed}")
    endif()
    foreach(size 64 128)
        if(NOT composed MATCHES "<icon type=\"cached\" width=\"${size}\" height=\"${size}\">")
            fail("the composed catalogue has the ${size}x${size} icon")
        endif()
    endforeach()
else()
    message(STATUS "appstreamcli not installed: skipped")
endif()

if(failures)
    message(FATAL_ERROR "The installed tree in ${PREFIX} falls short:\n${failures}")
endif()
