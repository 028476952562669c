# SPDX-License-Identifier: MIT
# Unpacks the Windows zip and checks what a user finds in it: the program, the tools folder and
# texts with Windows line endings.
#   cmake -DZIP=<zip> -DWORK=<scratch folder> -P check_zip.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${ZIP}")
endif()
set(texts README.txt LICENSE.txt THIRD-PARTY.txt tools/README.txt tools/python3/README.txt)
foreach(file trevanic.exe ${texts})
    if(NOT EXISTS ${WORK}/Trevanic/${file})
        message(FATAL_ERROR "the zip holds no Trevanic/${file}")
    endif()
endforeach()
# Read as bytes: a text read drops the carriage returns. Every line feed must follow one.
foreach(text ${texts})
    file(READ ${WORK}/Trevanic/${text} hex HEX)
    string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")
    string(REGEX MATCHALL "0d 0a " line_ends "${bytes}")
    string(REGEX MATCHALL "(^| )0a " line_feeds "${bytes}")
    list(LENGTH line_ends windows_lines)
    list(LENGTH line_feeds lines)
    if(windows_lines EQUAL 0 OR NOT windows_lines EQUAL lines)
        message(FATAL_ERROR "Trevanic/${text}: ${windows_lines} of ${lines} lines end in CR LF")
    endif()
endforeach()
