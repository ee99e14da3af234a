# The program's folder on Windows: the executable with Qt's DLLs beside it
# and Qt's plugins in the folders Qt's own deployment gives them (platforms/,
# styles/, tls/), the compiler's runtime, and the window's substitute face
# with its licence. `sorvane_windows_packages` lays it out and makes a zip
# that runs from wherever it is unpacked and an NSIS installer of it.
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
              $<TARGET_FILE:Qt6::Network>
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
install(FILES $<TARGET_FILE:Qt6::QSchannelBackendPlugin> $<TARGET_FILE:Qt6::QTlsBackendCertOnlyPlugin>
        DESTINATION tls)

# GCC's and winpthreads' DLLs, which the program and Qt are linked against,
# and zlib1.dll, which Qt's Core, Gui and Network import and Windows does not
# have: MinGW's own build of it, from Debian's libz-mingw-w64.
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll zlib1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${runtime_path}" OR NOT EXISTS "${runtime_path}")
        message(FATAL_ERROR "the compiler does not know where ${runtime} is (zlib1.dll: install libz-mingw-w64)")
    endif()
    file(REAL_PATH "${runtime_path}" runtime_path)
    install(FILES ${runtime_path} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# URW Gothic, the face that stands in for Century Gothic on Linux too, from
# Debian's fonts-urw-base35, with that package's licence (AGPL-3 with the
# font exception).
set(SORVANE_FACE_DIR /usr/share/fonts/opentype/urw-base35)
foreach(face URWGothic-Book.otf URWGothic-Demi.otf)
    if(NOT EXISTS ${SORVANE_FACE_DIR}/${face})
        message(FATAL_ERROR "${SORVANE_FACE_DIR}/${face} is missing: install fonts-urw-base35")
    endif()
    install(FILES ${SORVANE_FACE_DIR}/${face} DESTINATION fonts)
endforeach()
install(FILES /usr/share/doc/fonts-urw-base35/copyright DESTINATION fonts RENAME URWGothic-LICENSE.txt)
# The licences of what the folder holds, under licences/ beside Sorvane's
# own: Qt's LGPL-3 with the GPL-3 that it incorporates, the GCC runtime's
# GPL-3 with its runtime library exception, the notices of the MinGW-w64
# runtime and winpthreads, and zlib's; each as its Debian package ships it.
# package.cmake gives every text file CRLF line ends.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
set(SORVANE_SHIPPED_LICENCES
    /usr/share/common-licenses/LGPL-3 Qt-LGPL-3.txt
    /usr/share/common-licenses/GPL-3 GPL-3.txt
    /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright GCC-runtime.txt
    /usr/share/doc/mingw-w64-x86-64-dev/copyright MinGW-w64-runtime-and-winpthreads.txt
    /usr/share/doc/libz-mingw-w64/copyright zlib.txt)
while(SORVANE_SHIPPED_LICENCES)
    list(POP_FRONT SORVANE_SHIPPED_LICENCES source name)
    if(NOT EXISTS ${source})
        message(FATAL_ERROR "${source} is missing: its package ships the licence of a file Sorvane ships")
    endif()
    install(FILES ${source} DESTINATION licences RENAME ${name})
endwhile()
# The notice that the installer's licence page shows: Sorvane's licence and
# what else the folder holds under which licence (the template's first line
# is its own licence tag).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE SORVANE_LICENSE_TEXT)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/windows/NOTICE.txt.in notice)
string(FIND "${notice}" "\n" first_line_end)
math(EXPR first_line_end "${first_line_end} + 1")
string(SUBSTRING "${notice}" ${first_line_end} -1 notice)
string(CONFIGURE "${notice}" notice @ONLY)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/NOTICE.txt "${notice}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows/NOTICE.txt.in ${PROJECT_SOURCE_DIR}/LICENSE)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/NOTICE.txt DESTINATION .)

find_program(SORVANE_MAKENSIS makensis REQUIRED)
set(SORVANE_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/sorvane-${PROJECT_VERSION}-windows-x64.zip)
set(SORVANE_WINDOWS_INSTALLER ${CMAKE_BINARY_DIR}/sorvane-${PROJECT_VERSION}-windows-x64-setup.exe)
set(SORVANE_WINDOWS_ZIP ${SORVANE_WINDOWS_ZIP} PARENT_SCOPE)
set(SORVANE_WINDOWS_INSTALLER ${SORVANE_WINDOWS_INSTALLER} PARENT_SCOPE)
configure_file(windows/sorvane.nsi.in sorvane.nsi @ONLY)
add_custom_target(sorvane_windows_packages
    COMMAND ${CMAKE_COMMAND}
        -DBUILD_DIR=${CMAKE_BINARY_DIR}
        -DSTAGE_DIR=${CMAKE_CURRENT_BINARY_DIR}/stage/Sorvane
        -DZIP=${SORVANE_WINDOWS_ZIP}
        -DINSTALLER=${SORVANE_WINDOWS_INSTALLER}
        -DNSI=${CMAKE_CURRENT_BINARY_DIR}/sorvane.nsi
        -DMAKENSIS=${SORVANE_MAKENSIS}
        -DSTRIP=${CMAKE_STRIP}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/package.cmake
    DEPENDS sorvane sorvane_checkers_network
    VERBATIM)
