# A Windows build made here runs its tests under Wine: every test program
# of the build is started through tools/windows/wine-run.sh, in a Wine prefix
# of the build's own, with Qt's DLLs on its PATH. The offscreen platform on
# Windows reads fonts from a folder rather than from the system, given as
# SORVANE_TEST_FONT_DIR.
if(WIN32 AND CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(SORVANE_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    get_filename_component(qt_bin_dir "${Qt6_DIR}/../../../bin" ABSOLUTE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                    OUTPUT_VARIABLE gcc_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                    OUTPUT_VARIABLE pthread_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(gcc_runtime_dir "${gcc_runtime}" DIRECTORY)
    get_filename_component(pthread_runtime_dir "${pthread_runtime}" REALPATH)
    get_filename_component(pthread_runtime_dir "${pthread_runtime_dir}" DIRECTORY)
    set(SORVANE_WINEPATH "Z:${qt_bin_dir};Z:${gcc_runtime_dir};Z:${pthread_runtime_dir}")
    configure_file(${PROJECT_SOURCE_DIR}/tools/windows/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
                   @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
    set(SORVANE_TEST_FONT_DIR ${CMAKE_BINARY_DIR}/test-fonts)
    file(MAKE_DIRECTORY ${SORVANE_TEST_FONT_DIR})
    file(GLOB test_faces /usr/share/fonts/opentype/urw-base35/URWGothic-*.otf
                         /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf)
    file(COPY ${test_faces} DESTINATION ${SORVANE_TEST_FONT_DIR})
endif()

# What a test's own ENVIRONMENT adds to every test's: nothing on Linux. On
# Windows, the folder the offscreen platform reads its fonts from, and QtTest
# writing to standard error, since under Wine a test has no console and
# QtTest would write to the debugger instead. The checkers are kept on
# loopback for every test by sorvane_keep_checkers_on_loopback() below.
set(SORVANE_TEST_ENVIRONMENT "")
if(WIN32)
    list(APPEND SORVANE_TEST_ENVIRONMENT QT_QPA_FONTDIR=Z:${SORVANE_TEST_FONT_DIR} QT_FORCE_STDERR_LOGGING=1)
endif()

# sorvane_add_xvfb_test(<name> <command...>)
#
# Registers a test that runs on a real X server of its own, started by
# xvfb-run. Such tests never run at the same time: two xvfb-run started
# together can pick the same display, and then one test's window would be
# found, driven or closed by the other.
function(sorvane_add_xvfb_test name)
    find_program(XVFB_RUN xvfb-run REQUIRED)
    add_test(NAME ${name} COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${ARGN})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" RESOURCE_LOCK x_server)
endfunction()

# sorvane_test_not_on_windows(<name> <reason>)
#
# Stands in a Windows build for a test that has nothing to test there: CTest
# lists it as skipped, and its output says why.
function(sorvane_test_not_on_windows name reason)
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "${name} does not apply on Windows: ${reason}")
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "does not apply on Windows")
endfunction()

# sorvane_add_windows_platform_test(<name> <target>)
#
# Runs a QtTest program once more on Qt's own Windows platform, with real
# windows on Wine's desktop; such tests run one at a time, as windows of two
# would take each other's focus. A test registered at a screen scale
# (sorvane_add_test's SCALES) runs at its first.
function(sorvane_add_windows_platform_test name target)
    set(environment "QT_QPA_PLATFORM=windows")
    get_target_property(scales ${target} SORVANE_TEST_SCALES)
    if(scales)
        list(GET scales 0 scale)
        list(APPEND environment "QT_SCALE_FACTOR=${scale}")
    endif()
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${environment};${SORVANE_TEST_ENVIRONMENT}" RESOURCE_LOCK wine_desktop)
endfunction()

# sorvane_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [XVFB]
#                  [SCALES <scale...>])
#
# Builds a QtTest executable and registers it with CTest. Tests run offscreen;
# XVFB ones run on a real X server, for the few tests that need real X input
# or a real desktop opener. SCALES runs the test at each screen scale given,
# through Qt's QT_SCALE_FACTOR (1.5 for 150 %): as <name> when one is given,
# as <name>_x<scale without its point> (tst_focusring_x15) when more are.
# The scales are kept in the target's SORVANE_TEST_SCALES, for whatever runs
# the program once more (the loopback watch, the Windows platform) at its
# first scale.
function(sorvane_add_test name)
    cmake_parse_arguments(arg "XVFB" "" "SOURCES;LIBRARIES;SCALES" ${ARGN})
    qt_add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${arg_LIBRARIES})
    set_target_properties(${name} PROPERTIES MACOSX_BUNDLE OFF WIN32_EXECUTABLE OFF)
    if(arg_XVFB)
        sorvane_add_xvfb_test(${name} $<TARGET_FILE:${name}>)
    elseif(arg_SCALES)
        set_target_properties(${name} PROPERTIES SORVANE_TEST_SCALES "${arg_SCALES}")
        list(LENGTH arg_SCALES count)
        foreach(scale IN LISTS arg_SCALES)
            set(test ${name})
            if(count GREATER 1)
                string(REPLACE "." "" tag ${scale})
                set(test ${name}_x${tag})
            endif()
            add_test(NAME ${test} COMMAND ${name})
            set_tests_properties(${test} PROPERTIES
                ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=${scale};${SORVANE_TEST_ENVIRONMENT}")
        endforeach()
    else()
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${SORVANE_TEST_ENVIRONMENT}")
    endif()
endfunction()

# sorvane_keep_checkers_on_loopback()
#
# Points both checkers at a closed port on loopback, and D-Bus at no session
# bus, for every test of the build, however and in whichever folder it is
# registered, so that a test which presses a checking button without naming
# a checker never looks up the public services. CTest reads the script written here before the tests of
# each folder and every test inherits what it sets in CTest's own
# environment; a test that names a checker of its own, in its ENVIRONMENT or
# in its code, keeps it. Called once all folders are known.
function(sorvane_keep_checkers_on_loopback)
    set(script ${CMAKE_BINARY_DIR}/loopback-checkers.cmake)
    # No test finds the D-Bus session of whoever runs the suite either: a
    # session bus address that leads nowhere keeps Qt, in the program and in
    # the tests, from reaching that session or, where dbus-x11 is installed
    # and no session runs, from starting one that outlives the test. A test
    # that needs a bus makes one of its own (dbus-run-session).
    file(WRITE ${script}
        "set(ENV{SORVANE_HTML_CHECKER} http://127.0.0.1:9/)\n"
        "set(ENV{SORVANE_CSS_CHECKER} http://127.0.0.1:9/)\n"
        "set(ENV{DBUS_SESSION_BUS_ADDRESS} unix:path=${CMAKE_BINARY_DIR}/no-session-bus)\n")
    set(folders ${PROJECT_SOURCE_DIR})
    while(folders)
        list(POP_FRONT folders folder)
        set_property(DIRECTORY ${folder} APPEND PROPERTY TEST_INCLUDE_FILES ${script})
        get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${subfolders})
    endwhile()
endfunction()
