# The pack writer's own check (see cmake/PakwriterCheck.cmake).
if(TARGET pakwriter)
  add_test(NAME pakwriter_output
    COMMAND ${CMAKE_COMMAND} -DPAKWRITER=$<TARGET_FILE:pakwriter> -DWORK=${CMAKE_BINARY_DIR}/pakwriter_check
            -P ${CMAKE_SOURCE_DIR}/cmake/PakwriterCheck.cmake)
  set_tests_properties(pakwriter_output PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
