# SPDX-License-Identifier: MIT
cmake_policy(VERSION 3.25)
# cmake -DZIP=... -DOBJDUMP=... -DWORK_DIR=... -P check_windows_imports.cmake
# Reads the imports of every program file and DLL in the Windows zip and
# fails on any DLL that a Windows without MinGW could not give them: each
# must be shipped at the top of the folder, beside sorvane.exe, where Windows
# looks first for the DLLs of the program and of the plugins it loads, or be
# one of Windows' own below. Running the zip under Wine cannot show this, as
# Wine has DLLs of its own that Windows lacks (Debian's Wine has zlib1.dll).
set(system_dlls
    advapi32.dll authz.dll bcrypt.dll comdlg32.dll crypt32.dll d3d9.dll d3d11.dll dnsapi.dll dwmapi.dll
    dwrite.dll dxgi.dll gdi32.dll imm32.dll iphlpapi.dll kernel32.dll mpr.dll msvcrt.dll netapi32.dll
    ntdll.dll ole32.dll oleaut32.dll secur32.dll shcore.dll shell32.dll shlwapi.dll user32.dll userenv.dll
    uxtheme.dll version.dll winhttp.dll winmm.dll ws2_32.dll wtsapi32.dll)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${ZIP}" WORKING_DIRECTORY "${WORK_DIR}"
                COMMAND_ERROR_IS_FATAL ANY)
set(folder "${WORK_DIR}/Sorvane")
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${folder}/*.exe" "${folder}/*.com" "${folder}/*.dll")
file(GLOB beside LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*.dll")
string(TOLOWER "${beside}" beside)
if(NOT programs)
    message(FATAL_ERROR "${ZIP} holds no program file")
endif()

set(failures "")
foreach(program IN LISTS programs)
    file(RELATIVE_PATH name "${folder}" "${program}")
    execute_process(COMMAND "${OBJDUMP}" -p "${program}" OUTPUT_VARIABLE headers RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        string(APPEND failures "  ${name}: objdump cannot read it\n")
        continue()
    endif()
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
    if(NOT imports)
        string(APPEND failures "  ${name}: no imports read, not even kernel32.dll\n")
    endif()
    foreach(import IN LISTS imports)
        string(REGEX REPLACE "^DLL Name: " "" dll "${import}")
        string(STRIP "${dll}" dll)
        string(TOLOWER "${dll}" dll)
        if(dll IN_LIST beside OR dll IN_LIST system_dlls OR dll MATCHES "^api-ms-win-[a-z0-9-]+\\.dll$")
            continue()
        endif()
        string(APPEND failures "  ${name} imports ${dll}, which is neither shipped beside sorvane.exe nor part of Windows\n")
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "${ZIP} would not start on a Windows without MinGW:\n${failures}")
endif()
list(LENGTH programs count)
message(STATUS "every import of the ${count} program files in ${ZIP} is shipped or part of Windows")
