# The real program refuses to start without a usable data pack (see cmake/StartupCheck.cmake).
add_test(NAME pack_startup
  COMMAND ${CMAKE_COMMAND} -DKELVARINE=$<TARGET_FILE:kelvarine> -DWORK=${CMAKE_BINARY_DIR}/pack_startup_check
          -P ${CMAKE_SOURCE_DIR}/cmake/StartupCheck.cmake)
set_tests_properties(pack_startup PROPERTIES
  ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=0;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/pack_startup_check/xdg"
  TIMEOUT 180)
