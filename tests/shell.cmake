# End-to-end runs of the real program, headless. Each run gets its own empty
# per-user folder; run_kelvarine.cmake checks the exit code and the shutdown lines.
if(TARGET kelvarine)
  set(kelv_run_script ${CMAKE_CURRENT_LIST_DIR}/shell/run_kelvarine.cmake)

  # Reaches the game, runs it and shuts down in order.
  add_test(NAME shell_e2e_normal_run
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=$<TARGET_FILE:kelvarine> -DPACK=${KELV_PACK_FILE}
      -DARGS=-windowed|-constantframetime:0.05|-quitafterframe:300
      -DEXPECT=shutdown -DWORK=${CMAKE_CURRENT_BINARY_DIR}/e2e_normal
      -P ${kelv_run_script})

  # Closed before the splash hold: the game never ran, so neither line is printed.
  add_test(NAME shell_e2e_quit_during_loading
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=$<TARGET_FILE:kelvarine> -DPACK=${KELV_PACK_FILE}
      -DARGS=-windowed|-constantframetime:0.05|-quitafterframe:1
      -DEXPECT=silent -DWORK=${CMAKE_CURRENT_BINARY_DIR}/e2e_early
      -P ${kelv_run_script})

  # A settings file with impossible display values still starts and ends normally.
  add_test(NAME shell_e2e_bad_settings
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=$<TARGET_FILE:kelvarine> -DPACK=${KELV_PACK_FILE}
      -DARGS=-constantframetime:0.05|-quitafterframe:300
      "-DSETTINGS=ADAPTER 42|WIDTH 3|HEIGHT 999999|MULTISAMPLE 77|WINDOWED 1|VOLUMEMUSIC -99999"
      -DEXPECT=shutdown -DWORK=${CMAKE_CURRENT_BINARY_DIR}/e2e_bad_settings
      -P ${kelv_run_script})

  # Without its data pack the program says so and ends with a non-zero code.
  add_test(NAME shell_e2e_missing_pack
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=$<TARGET_FILE:kelvarine> -DPACK=${KELV_PACK_FILE}
      -DARGS=-windowed|-quitafterframe:5
      -DEXPECT=nopack -DWORK=${CMAKE_CURRENT_BINARY_DIR}/e2e_missing_pack
      -P ${kelv_run_script})

  set_tests_properties(shell_e2e_normal_run shell_e2e_quit_during_loading shell_e2e_bad_settings
    shell_e2e_missing_pack
    PROPERTIES TIMEOUT 300 ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=0")
  # Hundreds of drawn frames of the real program: out of the quick loop (ctest -LE long).
  set_tests_properties(shell_e2e_normal_run shell_e2e_bad_settings PROPERTIES LABELS long)
endif()
