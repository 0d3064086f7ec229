# SPDX-License-Identifier: MIT
# Included by the install rules: splits the programs' debug information off
# as Debian's packages have it. The caller sets
#   OLVIRTA_OBJCOPY, OLVIRTA_READELF  the binutils tools
#   OLVIRTA_PROGRAMS                  the built programs, with debug information
#   OLVIRTA_DEBUG_WORK                a folder of the build tree for the debug files
# Both functions make the debug file afresh from the built program, in the
# same way, so that the stripped program's debug link always names the bytes
# the debug package holds, whichever package is made first.

# The debug information of `program` in `file`, without .comment.
function(olvirta_debug_file program file)
    get_filename_component(folder "${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    execute_process(
        COMMAND "${OLVIRTA_OBJCOPY}" --only-keep-debug --remove-section=.comment "${program}"
                "${file}"
        COMMAND_ERROR_IS_FATAL ANY)
    file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

# The installed programs in `bindir` under the prefix: stripped, without
# .comment and .note, and with a link to their debug file.
function(olvirta_strip_installed bindir)
    foreach(program IN LISTS OLVIRTA_PROGRAMS)
        get_filename_component(name "${program}" NAME)
        set(debug "${OLVIRTA_DEBUG_WORK}/${name}.debug")
        olvirta_debug_file("${program}" "${debug}")
        execute_process(
            COMMAND "${OLVIRTA_OBJCOPY}" --strip-all --remove-section=.comment
                    --remove-section=.note "--add-gnu-debuglink=${debug}"
                    "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${bindir}/${name}"
            COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endfunction()

# The debug files under lib/debug/.build-id/<first two digits>/<rest>.debug.
function(olvirta_install_debug_files)
    foreach(program IN LISTS OLVIRTA_PROGRAMS)
        execute_process(
            COMMAND "${OLVIRTA_READELF}" --notes "${program}"
            OUTPUT_VARIABLE notes
            COMMAND_ERROR_IS_FATAL ANY)
        if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
            message(FATAL_ERROR "${program} has no build id")
        endif()
        olvirta_debug_file("${program}"
            "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
    endforeach()
endfunction()
