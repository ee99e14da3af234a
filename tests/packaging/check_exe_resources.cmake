# cmake -DEXE=... -DICON=... -DWRESTOOL=... -DICOTOOL=... -DOBJDUMP=... -DWORK_DIR=... -P check_exe_resources.cmake
# Reads back from the built program file what Windows shows of it: the icon,
# which must be the project's own, the version record (US English in the
# Unicode code page, file and product version 1.0.0.0, the texts "1.00",
# "Quembly", "Sorvane" and the copyright), the application manifest, and the
# subsystem, which must be the Windows one, so that a double-click opens no
# console window.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(failures "")
macro(fail text)
    string(APPEND failures "  ${text}\n")
endmacro()

# The icon group comes back as an .ico file laid out anew; each of its
# images, written out by icotool, must be the same as the project icon's.
execute_process(COMMAND "${WRESTOOL}" -x -t 14 -o "${WORK_DIR}" "${EXE}" RESULT_VARIABLE result)
file(GLOB icons "${WORK_DIR}/*.ico")
list(LENGTH icons icon_count)
if(NOT result EQUAL 0 OR NOT icon_count EQUAL 1)
    fail("expected one icon group in the program file, found ${icon_count}")
else()
    foreach(side built expected)
        file(MAKE_DIRECTORY "${WORK_DIR}/${side}")
    endforeach()
    execute_process(COMMAND "${ICOTOOL}" -x -o "${WORK_DIR}/built" "${icons}" RESULT_VARIABLE built_result)
    execute_process(COMMAND "${ICOTOOL}" -x -o "${WORK_DIR}/expected" "${ICON}" RESULT_VARIABLE expected_result)
    file(GLOB built_images RELATIVE "${WORK_DIR}/built" "${WORK_DIR}/built/*")
    file(GLOB expected_images RELATIVE "${WORK_DIR}/expected" "${WORK_DIR}/expected/*")
    string(REPLACE "sorvane.exe_14_1" "sorvane" built_images "${built_images}")
    if(NOT built_result EQUAL 0 OR NOT expected_result EQUAL 0 OR expected_images STREQUAL ""
       OR NOT built_images STREQUAL expected_images)
        fail("the program file's icon has the images '${built_images}', ${ICON} has '${expected_images}'")
    else()
        foreach(image IN LISTS expected_images)
            string(REPLACE "sorvane" "sorvane.exe_14_1" built_image "${image}")
            file(SHA256 "${WORK_DIR}/built/${built_image}" built)
            file(SHA256 "${WORK_DIR}/expected/${image}" expected)
            if(NOT built STREQUAL expected)
                fail("the program file's icon image ${image} differs from ${ICON}'s")
            endif()
        endforeach()
    endif()
endif()

execute_process(COMMAND "${WRESTOOL}" -x -t 16 -R "${EXE}" OUTPUT_FILE "${WORK_DIR}/version.bin"
                RESULT_VARIABLE result)
file(READ "${WORK_DIR}/version.bin" record HEX)
if(NOT result EQUAL 0 OR record STREQUAL "")
    fail("the program file has no version record")
endif()

# The texts of a version record are UTF-16LE; as hex, each ASCII character is
# its two digits followed by 00.
function(utf16_hex text out)
    string(HEX "${text}" hex)
    string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
    set(${out} "${hex}" PARENT_SCOPE)
endfunction()
function(expect_pair key value)
    utf16_hex("${key}" key_hex)
    utf16_hex("${value}" value_hex)
    # The key, its NUL and padding to a 4-byte boundary, then the value and its NUL.
    if(NOT record MATCHES "${key_hex}0000(0000)?${value_hex}0000")
        set(failures "${failures}  no ${key} \"${value}\" in the version record\n" PARENT_SCOPE)
    endif()
endfunction()
expect_pair("CompanyName" "Quembly")
expect_pair("ProductName" "Sorvane")
expect_pair("FileVersion" "1.00")
expect_pair("ProductVersion" "1.00")
expect_pair("LegalCopyright" "Copyright (c) 2026 Quembly")
utf16_hex("040904B0" table_hex)
string(TOLOWER "${table_hex}" table_hex)
if(NOT record MATCHES "${table_hex}")
    fail("no string table for language 0x0409 in code page 1200 (040904B0)")
endif()
# The fixed part: its signature 0xFEEF04BD, the structure version, then the
# file version and the product version, each as two little-endian DWORDs of
# major<<16|minor and build<<16|revision: 1.0.0.0.
if(NOT record MATCHES "bd04effe00000100000001000000000000000100000000")
    fail("the fixed version part does not give file and product version 1.0.0.0")
endif()
utf16_hex("Translation" translation_hex)
# The Translation value: language 0x0409, code page 1200 (0x04B0), little-endian.
if(NOT record MATCHES "${translation_hex}0000(0000)?0904b004")
    fail("the Translation is not 0x0409 with code page 1200")
endif()

# The application manifest, which Windows reads before the program starts.
execute_process(COMMAND "${WRESTOOL}" -x -t 24 -R "${EXE}" OUTPUT_VARIABLE manifest RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR manifest STREQUAL "")
    fail("the program file has no application manifest")
else()
    foreach(pattern
            # Windows 10 and 11 share one identifier.
            "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"
            "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>"
            "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>"
            "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2, PerMonitor</dpiAwareness>"
            "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>")
        string(FIND "${manifest}" "${pattern}" at)
        if(at EQUAL -1)
            fail("the manifest lacks ${pattern}")
        endif()
    endforeach()
    if(manifest MATCHES "@[A-Z_]+@")
        fail("the manifest's ${CMAKE_MATCH_0} was left unfilled")
    endif()
endif()

execute_process(COMMAND "${OBJDUMP}" -p "${EXE}" OUTPUT_VARIABLE headers RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT headers MATCHES "\nSubsystem[ \t]+00000002[ \t]+\\(Windows GUI\\)")
    fail("the program is not of the Windows GUI subsystem: a double-click would open a console")
endif()

if(failures)
    message(FATAL_ERROR "${EXE} falls short:\n${failures}")
endif()
