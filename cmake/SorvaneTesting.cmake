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

# sorvane_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [XVFB])
#
# Builds a QtTest executable and registers it with CTest. Tests run offscreen;
# XVFB ones run on a real X server, for the few tests that need real X input
# or a real desktop opener.
function(sorvane_add_test name)
    cmake_parse_arguments(arg "XVFB" "" "SOURCES;LIBRARIES" ${ARGN})
    qt_add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${arg_LIBRARIES})
    set_target_properties(${name} PROPERTIES MACOSX_BUNDLE OFF WIN32_EXECUTABLE OFF)
    if(arg_XVFB)
        sorvane_add_xvfb_test(${name} $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
endfunction()

# sorvane_keep_checkers_on_loopback()
#
# Points both checkers at a closed port on loopback for every test of the
# build, however and in whichever folder it is registered, so that a test
# which presses a checking button without naming a checker never looks up the
# public services. CTest reads the script written here before the tests of
# each folder and every test inherits what it sets in CTest's own
# environment; a test that names a checker of its own, in its ENVIRONMENT or
# in its code, keeps it. Called once all folders are known.
function(sorvane_keep_checkers_on_loopback)
    set(script ${CMAKE_BINARY_DIR}/loopback-checkers.cmake)
    file(WRITE ${script}
        "set(ENV{SORVANE_HTML_CHECKER} http://127.0.0.1:9/)\n"
        "set(ENV{SORVANE_CSS_CHECKER} http://127.0.0.1:9/)\n")
    set(folders ${PROJECT_SOURCE_DIR})
    while(folders)
        list(POP_FRONT folders folder)
        set_property(DIRECTORY ${folder} APPEND PROPERTY TEST_INCLUDE_FILES ${script})
        get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${subfolders})
    endwhile()
endfunction()
