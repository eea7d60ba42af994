# Runs the program once with a fresh per-user folder and checks what it printed.
#   PROGRAM  the executable      PACK   the built main.pak
#   ARGS     arguments, "|"-separated
#   SETTINGS optional settings.ini lines, "|"-separated
#   EXPECT   shutdown: exit 0, "Exited normally" then "And done"
#            silent:   exit 0, neither line
#            nopack:   run from a copy beside no pack: a non-zero exit and a message naming main.pak
#   WORK     a scratch folder (emptied first)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data)
string(REPLACE "|" ";" run_args "${ARGS}")
if(DEFINED SETTINGS)
  string(REPLACE "|" "\n" settings_text "${SETTINGS}")
  file(WRITE ${WORK}/data/Tollbeck/Kelvarine/settings.ini "${settings_text}\n")
endif()
get_filename_component(pack_dir ${PACK} DIRECTORY)
if(EXPECT STREQUAL "nopack")
  file(MAKE_DIRECTORY ${WORK}/bare)
  file(COPY ${PROGRAM} DESTINATION ${WORK}/bare)
  get_filename_component(program_name ${PROGRAM} NAME)
  set(PROGRAM ${WORK}/bare/${program_name})
  set(pack_dir ${WORK}/bare)
elseif(NOT EXISTS ${PACK})
  message(FATAL_ERROR "the data pack ${PACK} is not built")
endif()

set(ENV{XDG_DATA_HOME} ${WORK}/data)
execute_process(COMMAND ${PROGRAM} ${run_args}
  WORKING_DIRECTORY ${pack_dir}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 240)
message(STATUS "exit: ${result}\nstdout:\n${out}\nstderr:\n${err}")

if(EXPECT STREQUAL "nopack")
  if(result EQUAL 0 OR NOT err MATCHES "main\\.pak")
    message(FATAL_ERROR "expected a non-zero exit and a message about main.pak")
  endif()
  if(out MATCHES "Exited normally")
    message(FATAL_ERROR "a run without its pack printed the shutdown lines")
  endif()
elseif(NOT result EQUAL 0)
  message(FATAL_ERROR "expected exit code 0, got ${result}")
endif()
if(EXPECT STREQUAL "nopack")
  # checked above
elseif(EXPECT STREQUAL "shutdown")
  if(NOT out MATCHES "Exited normally\r?\nAnd done\r?\n")
    message(FATAL_ERROR "expected \"Exited normally\" then \"And done\" on standard output")
  endif()
elseif(EXPECT STREQUAL "silent")
  if(out MATCHES "Exited normally" OR out MATCHES "And done")
    message(FATAL_ERROR "a run that ended during loading printed the shutdown lines")
  endif()
else()
  message(FATAL_ERROR "unknown EXPECT ${EXPECT}")
endif()
file(REMOVE_RECURSE ${WORK})
