# Generates a C++ source that returns the bytes of INPUT from orvia::telemetry::hook_script().
# Usage: cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -P embed_hook_script.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.new"
"// Generated from the hook script at build time; edit the script, not this file.\n"
"#include \"telemetry/hook_script.hpp\"\n\n"
"namespace orvia::telemetry {\n"
"namespace {\n\n"
"constexpr unsigned char kBytes[${byte_count} + 1] = {${bytes}0x00};\n\n"
"}  // namespace\n\n"
"std::string_view hook_script() {\n"
"  return {reinterpret_cast<const char*>(kBytes), ${byte_count}};\n"
"}\n\n"
"}  // namespace orvia::telemetry\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
