# cmake -DBUILD_DIR=... -DPREFIX=... -DEXPECT_BINARY=ON|OFF
#       [-DDESKTOP_FILE_VALIDATE=...] [-DAPPSTREAMCLI=...] -P check_install.cmake
set(app_id com.quembly.Sorvane)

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

# The icon in the hicolor theme, each a PNG of its own size.
foreach(size 16 32 48)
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

# The AppStream metainfo, pointing at the desktop entry.
set(metainfo "${PREFIX}/share/metainfo/${app_id}.metainfo.xml")
if(NOT EXISTS "${metainfo}")
    fail("share/metainfo/${app_id}.metainfo.xml is installed")
else()
    file(READ "${metainfo}" xml)
    foreach(piece "<id>${app_id}</id>" "<launchable type=\"desktop-id\">${app_id}.desktop</launchable>"
            "<release version=\"1.0\"" "<developer_name>Quembly</developer_name>" "<summary>" "<description>"
            "<content_rating" "<metadata_license>")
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
    execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --no-color "${metainfo}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX MATCH "(^|\n)[EW]: [^\n]*" complaint "${output}")
    if(NOT (result EQUAL 0 AND complaint STREQUAL ""))
        fail("appstreamcli validate passes without errors or warnings: ${output}")
    endif()
else()
    message(STATUS "appstreamcli not installed: skipped")
endif()

if(failures)
    message(FATAL_ERROR "The installed tree in ${PREFIX} falls short:\n${failures}")
endif()
