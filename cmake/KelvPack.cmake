# The data pack main.pak is built, not committed.
#
#   data/tables/        the four CSV tables, stored at the pack's root
#   data/files/         hand-written files stored under their pack names (data/files/Words/Quotes.txt -> Words/Quotes.txt)
#   data/recipes/<x>/   inputs read by the generator gen_<x>
#   tools/gen_<x>/      a generator: run as `gen_<x> <data dir> <stage dir>`, it writes files under their pack
#                       names into the stage folder. Output must be deterministic.
#   tools/pakwriter/    writes main.pak from the folders above.
set(KELV_PACK_STAGE ${CMAKE_BINARY_DIR}/pack_stage)
set(KELV_PACK_FILE ${CMAKE_BINARY_DIR}/main.pak)
file(MAKE_DIRECTORY ${KELV_PACK_STAGE})

set(kelv_gen_stamps)
file(GLOB kelv_gen_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen_*)
foreach(dir ${kelv_gen_dirs})
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  get_filename_component(gen ${dir} NAME)
  string(REGEX REPLACE "^gen_" "" recipe ${gen})
  file(GLOB_RECURSE gen_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT gen_sources)
    continue()
  endif()
  add_executable(${gen} ${gen_sources})
  # Generators reuse the game's own writers (pictures, font faces, the Ogg encoder; noise from core)
  # through the small content library, never the whole game, so a game change reruns none of them.
  # Their own loops stay fast even in test builds.
  target_link_libraries(${gen} PRIVATE content PkgConfig::FREETYPE)
  target_compile_options(${gen} PRIVATE -O2)
  file(GLOB_RECURSE gen_recipes CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/recipes/${recipe}/*)
  set(stamp ${KELV_PACK_STAGE}/.${gen}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:${gen}> ${CMAKE_SOURCE_DIR}/data ${KELV_PACK_STAGE}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${gen} ${gen_recipes}
    COMMENT "Generating pack content with ${gen}"
    VERBATIM)
  list(APPEND kelv_gen_stamps ${stamp})
endforeach()

if(EXISTS ${CMAKE_SOURCE_DIR}/tools/pakwriter)
  file(GLOB_RECURSE pakwriter_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/pakwriter/*.cpp)
  add_executable(pakwriter ${pakwriter_sources})
  target_link_libraries(pakwriter PRIVATE core)
  file(GLOB_RECURSE kelv_pack_inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/tables/* ${CMAKE_SOURCE_DIR}/data/files/*)
  add_custom_command(OUTPUT ${KELV_PACK_FILE}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:pakwriter> ${KELV_PACK_FILE}
            ${CMAKE_SOURCE_DIR}/data/tables ${CMAKE_SOURCE_DIR}/data/files ${KELV_PACK_STAGE}
    DEPENDS pakwriter ${kelv_gen_stamps} ${kelv_pack_inputs}
    COMMENT "Writing main.pak"
    VERBATIM)
  add_custom_target(pack ALL DEPENDS ${KELV_PACK_FILE})
else()
  add_custom_target(pack ALL DEPENDS ${kelv_gen_stamps})
endif()
