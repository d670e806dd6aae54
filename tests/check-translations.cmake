# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the translation of mossvale-admin is whole: a copy of the .ts is
# refreshed from the tool's sources by lupdate (as the update_translations
# target does), and then holds no entry that is unfinished (new or changed
# in the code), vanished or obsolete (gone from the code), or empty.
#   cmake -DLUPDATE=... -DSOURCES=<tools folder> -DTS=<the .ts> -DWORK=<folder> -P check-translations.cmake
foreach(variable LUPDATE SOURCES TS WORK)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not given")
    endif()
endforeach()

file(MAKE_DIRECTORY "${WORK}")
get_filename_component(name "${TS}" NAME)
set(copy "${WORK}/${name}")
configure_file("${TS}" "${copy}" COPYONLY)
execute_process(
    COMMAND "${LUPDATE}" -silent -locations none
            "${SOURCES}" -ts "${copy}"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${status})")
endif()

file(READ "${copy}" text)
set(faults "")
foreach(pattern "type=\"unfinished\"" "type=\"vanished\"" "type=\"obsolete\"" "<translation></translation>"
        "<translation/>")
    string(FIND "${text}" "${pattern}" at)
    if(NOT at EQUAL -1)
        list(APPEND faults "${pattern}")
    endif()
endforeach()
if(faults)
    message(FATAL_ERROR "${name} has entries marked ${faults}. Refresh it with "
                        "`cmake --build build --target update_translations` and translate them.")
endif()
message(STATUS "${name}: every entry is translated")
