# velunora_fuzz_targets(<library>)
#   Every *Fuzz.cpp beside the calling CMakeLists.txt is a fuzz target of <library>. Plain builds
#   replay its seeds/<name> and crashes/<name> inputs under ctest (label "unit"); with
#   -DVELUNORA_FUZZ=ON and clang the same targets are also built as libFuzzer binaries (configure with
#   CMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link so that the library code is instrumented too).
option(VELUNORA_FUZZ "Build libFuzzer binaries (clang)" OFF)

# The replay main is compiled once and linked into every replay binary.
function(velunora_fuzz_replay_main)
  if(NOT TARGET velunora_fuzz_replay_main)
    add_library(velunora_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/core/foundation/fuzz/FuzzReplayMain.cpp)
  endif()
endfunction()

function(velunora_fuzz_targets library)
  velunora_fuzz_replay_main()
  file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Fuzz.cpp)
  foreach(src ${fuzz_sources})
    get_filename_component(name ${src} NAME_WE)
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name} ${CMAKE_CURRENT_SOURCE_DIR}/crashes/${name})
    add_executable(${name}_replay ${src} $<TARGET_OBJECTS:velunora_fuzz_replay_main>)
    target_link_libraries(${name}_replay PRIVATE ${library} core_foundation_testing)
    if(VELUNORA_BUILD_TESTS)
      add_test(NAME ${name}_replay COMMAND ${name}_replay ${corpus})
      set_tests_properties(${name}_replay PROPERTIES LABELS unit)
    endif()
    if(VELUNORA_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      add_executable(${name} ${src})
      target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
      target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
      target_link_libraries(${name} PRIVATE ${library} core_foundation_testing)
    endif()
  endforeach()
endfunction()
