# cmake -DBUILD_DIR=... -DWORK_DIR=... -DLINTIAN=... -P check_lintian.cmake
# Builds the Debian package and runs lintian on it with every check it has,
# the pedantic and experimental ones and the informational tags included;
# any error or warning fails, the rest is shown.
if(NOT LINTIAN)
    message(FATAL_ERROR "lintian is not installed; tools/dev.sh test installs it")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
get_filename_component(cmake_dir "${CMAKE_COMMAND}" DIRECTORY)
find_program(CPACK cpack HINTS "${cmake_dir}" REQUIRED)
execute_process(COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack -G DEB failed:\n${output}")
endif()
file(GLOB package "${WORK_DIR}/*.deb")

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
