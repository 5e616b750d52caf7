# cmake -DSOURCE_DIR=<tree> -P CheckPathCase.cmake
cmake_minimum_required(VERSION 3.25)
# Fails when two paths of the tree differ only in the case of letters (entry/BlobIcon.hpp and
# entry/Blobicon.hpp, or a folder src/Entry beside src/entry): on a file system that ignores
# case (macOS, Windows, a FAT stick) a checkout keeps one of them and the build takes the
# other's contents. Where SOURCE_DIR is the top of a git work tree, its paths are the ones git
# holds and would hold (tracked, and untracked but not ignored); elsewhere (an unpacked
# source archive) every file below it, build trees left out.
if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "SOURCE_DIR names no folder: \"${SOURCE_DIR}\"")
endif()
cmake_path(SET root NORMALIZE "${SOURCE_DIR}/")

set(paths)
set(from_git FALSE)
find_program(GIT git)
if(GIT)
    execute_process(COMMAND "${GIT}" -C "${root}" rev-parse --show-toplevel
        OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed)
        cmake_path(SET top NORMALIZE "${top}/")
        file(REAL_PATH "${top}" top)
        file(REAL_PATH "${root}" real_root)
        if(top STREQUAL real_root)
            set(from_git TRUE)
        endif()
    endif()
endif()
if(from_git)
    # Names as they are, not quoted, one a line.
    execute_process(
        COMMAND "${GIT}" -C "${root}" -c core.quotePath=off
                ls-files --cached --others --exclude-standard
        OUTPUT_VARIABLE listed RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "git could not list the files of ${root}")
    endif()
    # A semicolon would split a path in two list items; it takes no part in letter case.
    string(REPLACE ";" "," listed "${listed}")
    string(REPLACE "\n" ";" paths "${listed}")
    list(REMOVE_ITEM paths "")
else()
    file(GLOB entries LIST_DIRECTORIES true RELATIVE "${root}" "${root}*" "${root}.*")
    foreach(entry IN LISTS entries)
        # A build tree inside the source tree is made by its tools, not checked out.
        if(entry STREQUAL ".git" OR EXISTS "${root}${entry}/CMakeCache.txt")
            continue()
        endif()
        if(IS_DIRECTORY "${root}${entry}")
            file(GLOB_RECURSE below LIST_DIRECTORIES false RELATIVE "${root}" "${root}${entry}/*")
            list(APPEND paths ${below})
        else()
            list(APPEND paths "${entry}")
        endif()
    endforeach()
endif()
list(LENGTH paths count)
if(count EQUAL 0)
    message(FATAL_ERROR "no file found below ${root}")
endif()

# Every file and every folder above it, once: a folder that differs in case from another
# splits nothing on a case-sensitive system but merges the two on the others.
set(names)
foreach(path IN LISTS paths)
    set(name "${path}")
    while(NOT name STREQUAL "")
        list(APPEND names "${name}")
        string(FIND "${name}" "/" slash REVERSE)
        if(slash EQUAL -1)
            break()
        endif()
        string(SUBSTRING "${name}" 0 ${slash} name)
    endwhile()
endforeach()
list(REMOVE_DUPLICATES names)

# Sorted by their lower-case form, names that clash stand next to each other.
set(keyed)
foreach(name IN LISTS names)
    string(TOLOWER "${name}" lower)
    list(APPEND keyed "${lower}|${name}")
endforeach()
list(SORT keyed)
set(clashes)
set(previous_lower)
set(previous_name)
foreach(entry IN LISTS keyed)
    # Both halves are as long as each other, whatever characters they hold.
    string(LENGTH "${entry}" length)
    math(EXPR half "(${length} - 1) / 2")
    string(SUBSTRING "${entry}" 0 ${half} lower)
    math(EXPR half "${half} + 1")
    string(SUBSTRING "${entry}" ${half} -1 name)
    if(lower STREQUAL previous_lower)
        string(APPEND clashes "\n  ${previous_name}  ${name}")
    endif()
    set(previous_lower "${lower}")
    set(previous_name "${name}")
endforeach()

if(clashes)
    message(FATAL_ERROR "Paths that differ only in letter case (one name each, so the tree "
        "checks out whole where case is ignored):${clashes}")
endif()
list(LENGTH names checked)
message(STATUS "${checked} paths below ${root}, no two differing only in letter case")
