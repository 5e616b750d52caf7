# cmake -DWORK_DIR=<scratch folder> -P TestCheckPathCase.cmake
cmake_minimum_required(VERSION 3.25)
# Holds CheckPathCase.cmake to a table of small trees, each made afresh under WORK_DIR (not a
# git work tree of its own, so the check reads the files there): whether it fails, and the
# paths it names when it does. Where the file system itself ignores case, the trees that
# clash cannot be made and this test says so instead of passing.
if(NOT WORK_DIR)
    message(FATAL_ERROR "WORK_DIR is not set")
endif()
set(check "${CMAKE_CURRENT_LIST_DIR}/CheckPathCase.cmake")

# name | files of the tree, separated by commas | the clashing paths reported, or "none"
set(cases
    "two headers|src/entry/BlobIcon.hpp,src/entry/Blobicon.hpp|src/entry/BlobIcon.hpp  src/entry/Blobicon.hpp"
    "two folders holding different files|src/Entry/a.hpp,src/entry/b.hpp|src/Entry  src/entry"
    "a file and a folder|docs/Design,docs/design/index.md|docs/Design  docs/design"
    "three names at the top|README,ReadMe,readme|README  ReadMe\nReadMe  readme"
    "the same name in two folders|src/entry/BlobIcon.hpp,src/menubar/BlobIcon.hpp|none"
    "names alike but for more than case|src/entry/Blobicon.hpp,src/entry/BlobiconShapes.hpp,src/entry/Blob_icon.hpp|none"
    "hidden files|.gitignore,.GitIgnore|.GitIgnore  .gitignore"
)

file(REMOVE_RECURSE "${WORK_DIR}")
set(failures)
set(index 0)
foreach(case IN LISTS cases)
    math(EXPR index "${index} + 1")
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 files)
    list(GET fields 2 expected)
    string(REPLACE "," ";" files "${files}")
    set(tree "${WORK_DIR}/${index}")
    foreach(file IN LISTS files)
        file(WRITE "${tree}/${file}" "${file}\n")
    endforeach()
    file(GLOB_RECURSE made LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/*" "${tree}/.*")
    list(LENGTH made made_count)
    list(LENGTH files wanted_count)
    if(NOT made_count EQUAL wanted_count)
        message(FATAL_ERROR "${name}: this file system keeps ${made_count} of ${wanted_count} "
            "files (it ignores case); run this test where case counts")
    endif()

    execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${tree}" -P "${check}"
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
    if(expected STREQUAL "none")
        if(result)
            list(APPEND failures "${name}: reported a clash where there is none:\n${err}")
        endif()
    elseif(NOT result)
        list(APPEND failures "${name}: passed, but ${expected} clash")
    else()
        # The message as CMake prints it, without its indentation.
        string(REGEX REPLACE "\n[ ]+" "\n" flat "${err}")
        string(FIND "${flat}" "\n${expected}\n" at)
        if(at EQUAL -1)
            list(APPEND failures "${name}: expected \"${expected}\" in:\n${err}")
        endif()
    endif()
endforeach()

if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "${text}")
endif()
list(LENGTH cases count)
message(STATUS "the letter-case check holds in all ${count} cases")
