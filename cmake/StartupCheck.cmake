# Run by the test pack_startup (cmake -P): without a usable main.pak the program stops at once
# with a message naming the file and a non-zero exit code.
#   -DKELVARINE=<program> -DWORK=<scratch folder>
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/bin ${WORK}/xdg)
# A copy of the program in a folder of its own, so no pack lies beside it either.
file(COPY ${KELVARINE} DESTINATION ${WORK}/bin)
get_filename_component(exe_name ${KELVARINE} NAME)
set(exe ${WORK}/bin/${exe_name})

function(run_expecting_failure what expected)
  execute_process(COMMAND ${exe} -windowed -noerrormsgboxes -quitafterframe:1
    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${what}: the program exited with 0\n${out}${err}")
  endif()
  string(FIND "${err}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: no message naming ${expected} (exit ${rc})\n${out}${err}")
  endif()
endfunction()

run_expecting_failure("no pack" "main.pak")
file(WRITE ${WORK}/main.pak "KELV")   # cut off inside its header
run_expecting_failure("truncated pack" "${WORK}/main.pak")
file(REMOVE_RECURSE ${WORK})
