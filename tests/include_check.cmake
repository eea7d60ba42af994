# Includes across the folders of src/ keep to cmake/include_rules.txt (see cmake/IncludeCheck.cmake).
add_test(NAME include_direction
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/IncludeCheck.cmake)
