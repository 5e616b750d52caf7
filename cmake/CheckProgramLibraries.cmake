# cmake -DPROGRAM=<program> -DREADELF=<readelf> -P CheckProgramLibraries.cmake
cmake_minimum_required(VERSION 3.25)
# Fails when the program names, as a library it needs at its start, one that only some of
# its runs use and that it loads when first needed instead: each would be mapped and
# relocated at every start again (libical: the task lists' iCalendar code; Qt Network: the
# update check; fmt: the log's formatting, compiled in).
set(loaded_when_needed "libical\\.so" "libQt6Network\\.so" "libfmt\\.so")
execute_process(COMMAND "${READELF}" --dynamic "${PROGRAM}"
    OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${READELF} could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" needed "${dynamic}")
if(NOT needed)
    message(FATAL_ERROR "${PROGRAM} names no library at all: not the program's dynamic section")
endif()
set(found)
foreach(library IN LISTS loaded_when_needed)
    foreach(entry IN LISTS needed)
        if(entry MATCHES "${library}")
            list(APPEND found "${entry}")
        endif()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "${PROGRAM} needs at every start what it should load when first "
        "needed: ${found}. Something calls it directly (see cmake/CheckProgramLibraries.cmake).")
endif()
list(LENGTH needed count)
message(STATUS "${PROGRAM} needs ${count} libraries, none of those it loads when first needed")
