# cmake -DBUILD_DIR=... -DSTAGE_DIR=... -DZIP=... -DINSTALLER=... -DNSI=... -DMAKENSIS=... -DSTRIP=...
#       -P package.cmake
# Installs the Windows build, stripped, into a folder of its own, zips that
# folder, and builds the installer of it. The uninstaller removes exactly the
# files installed, by a list written here, so that a folder the user chose
# for it is never emptied of anything else.
file(REMOVE_RECURSE "${STAGE_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${STAGE_DIR}" --strip
                COMMAND_ERROR_IS_FATAL ANY)
# The DLLs copied in as files, Qt's and the compilers' runtime, carry their
# symbol tables and debugging sections too; a program needs neither.
file(GLOB_RECURSE libraries "${STAGE_DIR}/*.dll")
execute_process(COMMAND "${STRIP}" --strip-unneeded ${libraries} COMMAND_ERROR_IS_FATAL ANY)

# Text files with Windows' line ends, so that Notepad and `type` show them
# as lines whatever they were written with.
file(GLOB_RECURSE texts "${STAGE_DIR}/*.txt")
foreach(text IN LISTS texts)
    file(READ "${text}" content)
    string(REPLACE "\r\n" "\n" content "${content}")
    string(REPLACE "\n" "\r\n" content "${content}")
    file(WRITE "${text}" "${content}")
endforeach()

get_filename_component(stage_parent "${STAGE_DIR}" DIRECTORY)
get_filename_component(stage_name "${STAGE_DIR}" NAME)
file(REMOVE "${ZIP}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${ZIP}" --format=zip "${stage_name}"
                WORKING_DIRECTORY "${stage_parent}" COMMAND_ERROR_IS_FATAL ANY)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${STAGE_DIR}" "${STAGE_DIR}/*")
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${STAGE_DIR}" "${STAGE_DIR}/*")
set(folders ${entries})
list(REMOVE_ITEM folders ${files})
# Deepest first, so that each folder is empty when it is removed.
list(SORT folders ORDER DESCENDING)
set(removals "")
foreach(file IN LISTS files)
    string(REPLACE "/" "\\" file "${file}")
    string(APPEND removals "Delete \"$INSTDIR\\${file}\"\n")
endforeach()
set(folder_removals "")
foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" folder "${folder}")
    string(APPEND folder_removals "RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
get_filename_component(nsi_dir "${NSI}" DIRECTORY)
file(WRITE "${nsi_dir}/installed-files.nsh" "${removals}")
file(WRITE "${nsi_dir}/installed-folders.nsh" "${folder_removals}")

file(REMOVE "${INSTALLER}")
execute_process(COMMAND "${MAKENSIS}" -V2 -NOCD "-DSTAGE_DIR=${STAGE_DIR}" "-DOUTFILE=${INSTALLER}"
                        "-DINSTALLED_FILES=${nsi_dir}/installed-files.nsh"
                        "-DINSTALLED_FOLDERS=${nsi_dir}/installed-folders.nsh" "${NSI}"
                COMMAND_ERROR_IS_FATAL ANY)
