# Fuzz targets. A target is one `*_fuzz.cpp` that defines LLVMFuzzerTestOneInput and a folder of
# seed inputs beside it. Every test build makes a replay driver that runs the entry point once over
# each seed (ctest `fuzz.<name>`), so ordinary CI proves the corpus still passes with any compiler;
# ORVIA_FUZZ (clang only) also makes the libFuzzer binary `<name>_fuzzer`.
option(ORVIA_FUZZ "Build the libFuzzer binaries of the fuzz targets (needs clang)" OFF)

if(ORVIA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVIA_FUZZ needs clang: libFuzzer is part of its runtime")
  endif()
  # libstdc++ declares std::expected only where __cpp_concepts announces C++20's conditionally
  # trivial special members; clang implements them from 16 on but announced them later.
  include(CheckCXXSourceCompiles)
  check_cxx_source_compiles("#include <expected>\nint main() { return std::expected<int, int>{0}.value(); }"
                            ORVIA_COMPILER_HAS_EXPECTED)
  if(NOT ORVIA_COMPILER_HAS_EXPECTED)
    add_compile_options(-D__cpp_concepts=202002L -Wno-macro-redefined)
  endif()
  # Coverage feedback from every library a target links, not only from its entry point.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

set(ORVIA_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_main.cpp)

# orvia_add_fuzz_target(<name> SOURCE <entry point .cpp> CORPUS <seed folder> LINK <libraries>...)
function(orvia_add_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE;CORPUS" "LINK")
  if(NOT arg_SOURCE OR NOT arg_CORPUS)
    message(FATAL_ERROR "orvia_add_fuzz_target(${name}) needs SOURCE and CORPUS")
  endif()
  cmake_path(ABSOLUTE_PATH arg_CORPUS BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  if(ORVIA_TESTS)
    add_executable(${name}_replay ${arg_SOURCE} ${ORVIA_FUZZ_REPLAY_MAIN})
    target_link_libraries(${name}_replay PRIVATE ${arg_LINK})
    add_test(NAME fuzz.${name} COMMAND ${name}_replay ${arg_CORPUS})
  endif()
  if(ORVIA_FUZZ)
    add_executable(${name}_fuzzer ${arg_SOURCE})
    target_link_libraries(${name}_fuzzer PRIVATE ${arg_LINK})
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()
