# Included by the install and package checks: build_paths(<out> <file>...)
# sets out to the paths of the source or build tree (SOURCE_DIR, BUILD_DIR)
# that the files hold in their strings (STRINGS) and that name no source
# file. The names of source files compiled in the build tree are in a
# program's assertions and in a sanitizer's reports; any other such path is
# one a program could look for something in, which an installed one must
# never do.
function(build_paths out)
    set(found "")
    foreach(file IN LISTS ARGN)
        execute_process(COMMAND "${STRINGS}" -a "${file}" OUTPUT_VARIABLE text RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            list(APPEND found "(strings cannot read ${file})")
            continue()
        endif()
        foreach(tree "${SOURCE_DIR}" "${BUILD_DIR}")
            string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" tree_re "${tree}")
            string(REGEX MATCHALL "${tree_re}(/[^ \t\n:;'\"()<>]*)?" paths "${text}")
            foreach(path IN LISTS paths)
                if(NOT path MATCHES "\\.(c|cc|cpp|cxx|h|hpp|moc)$")
                    list(APPEND found "${path}")
                endif()
            endforeach()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES found)
    set(${out} "${found}" PARENT_SCOPE)
endfunction()
