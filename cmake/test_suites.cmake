# ctest entries for a GoogleTest program: one entry per test suite for the quick tests, and one per
# test for the long ones (label `long`).
#
# Every ctest entry is a process, and a process of the sanitized test tree costs about half a second
# before its first test runs (loading, relocating, the leak check at exit). Most quick tests take
# less than that, so a run of them one per process spends more time starting than testing. A suite's
# quick tests run in one process instead; a failure still names its test in the output. The long
# tests keep an entry each, so they spread over the cores and each one has the whole timeout.
#
# The list is read from the program when ctest starts (as gtest's own discovery does), so adding a
# test needs no change here.
#
#   kelv_add_test_suites(<target> LONG_FILTER <gtest patterns, ':'-separated>
#                        LAUNCHER <command list run before the program> WORKING_DIRECTORY <dir>)

set(kelv_test_suites_lister ${CMAKE_CURRENT_LIST_DIR}/test_suites_list.cmake)

function(kelv_add_test_suites target)
  cmake_parse_arguments(arg "" "LONG_FILTER;WORKING_DIRECTORY" "LAUNCHER" ${ARGN})
  set(prefix ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(launcher "")
  foreach(part ${arg_LAUNCHER})
    string(APPEND launcher " [==[${part}]==]")
  endforeach()
  file(GENERATE OUTPUT ${prefix}_suites_include.cmake CONTENT
"set(kelv_exe \"$<TARGET_FILE:${target}>\")
set(kelv_listed \"${prefix}_suites_tests.cmake\")
# A new program or a new list of long tests (this file) lists the suites again.
if(NOT EXISTS \"\${kelv_listed}\" OR \"\${kelv_exe}\" IS_NEWER_THAN \"\${kelv_listed}\"
   OR \"${prefix}_suites_include.cmake\" IS_NEWER_THAN \"\${kelv_listed}\")
  set(kelv_launcher${launcher})
  set(kelv_long_filter [==[${arg_LONG_FILTER}]==])
  set(kelv_workdir \"${arg_WORKING_DIRECTORY}\")
  include(\"${kelv_test_suites_lister}\")
endif()
include(\"\${kelv_listed}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${prefix}_suites_include.cmake)
endfunction()
