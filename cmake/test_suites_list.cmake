# Run by ctest (see test_suites.cmake): lists the program's quick tests and writes one ctest entry per
# suite, named <program>/<suite> so suites of the same name in two programs stay apart.
# In: kelv_exe, kelv_listed, kelv_launcher, kelv_long_filter, kelv_workdir.

execute_process(
  COMMAND ${kelv_launcher} "${kelv_exe}" --gtest_list_tests "--gtest_filter=-${kelv_long_filter}"
  WORKING_DIRECTORY "${kelv_workdir}" TIMEOUT 120
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${kelv_exe} failed (${status}):\n${listing}${errors}")
endif()

# A suite's line has no indent and ends in '.'; a parameterised or typed one carries a comment after
# it ("  # TypeParam = ..."), which may hold any character, so comments go before the split.
string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

get_filename_component(program "${kelv_exe}" NAME)
string(REGEX REPLACE "_tests$" "" program "${program}")
set(quoted_launcher "")
foreach(part ${kelv_launcher})
  string(APPEND quoted_launcher " [==[${part}]==]")
endforeach()

set(content "")
foreach(line ${lines})
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    set(name "${program}/${suite}")
    string(APPEND content
      "add_test([==[${name}]==]${quoted_launcher} [==[${kelv_exe}]==]"
      " [==[--gtest_filter=${suite}.*-${kelv_long_filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${kelv_workdir}]==])\n")
  endif()
endforeach()
file(WRITE "${kelv_listed}" "${content}")
