# Every tracked C++ source keeps the house style (.clang-format): tools/format-check.sh.
add_test(NAME format_check COMMAND bash ${CMAKE_SOURCE_DIR}/tools/format-check.sh)
