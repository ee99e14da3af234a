# cmake -DBUILD_DIR=... -DWORK_DIR=... -DLINTIAN=... -P check_lintian.cmake
# Builds the Debian package and runs lintian on it with every check it has,
# the pedantic and experimental ones and the informational tags included;
# any error or warning fails, the rest is shown.
if(NOT LINTIAN)
    message(FATAL_ERROR "lintian is not installed; tools/dev.sh test installs it")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/build_deb.cmake)

# As root lintian says only that it would rather not be; that goes to stderr
# and is no tag.
execute_process(COMMAND "${LINTIAN}" --no-cfg --pedantic --display-experimental --display-info
                        --show-overrides --fail-on error,warning "${package}"
                RESULT_VARIABLE result OUTPUT_VARIABLE tags ERROR_VARIABLE errors)
message(STATUS "lintian ${package}:\n${tags}${errors}")
string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" complaints "${tags}")
if(NOT result EQUAL 0 OR complaints)
    message(FATAL_ERROR "lintian fails ${package} (exit ${result}):\n${tags}${errors}")
endif()
