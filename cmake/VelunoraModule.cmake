# velunora_module(NAME <name> [LIBS <targets>...])
#   Builds core_<name> (or the given NAME when it already has a prefix) from every .cpp beside the
#   calling CMakeLists.txt, adds it to velunora_core and builds the tests in tests/ when present.
#   Test files are compiled into one binary per module; each test case is registered with CTest and
#   labelled "unit" so the sanitizer pass can pick them out.
function(velunora_module)
  cmake_parse_arguments(M "" "NAME" "LIBS;TEST_LIBS" ${ARGN})
  set(target ${M_NAME})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${target} STATIC ${sources})
  # Headers are included by their path from the repository root: "core/foundation/Tracer.h".
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${M_LIBS})
  target_link_libraries(velunora_core INTERFACE ${target})

  if(VELUNORA_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(test_sources)
      add_executable(${target}_tests ${test_sources})
      target_link_libraries(${target}_tests PRIVATE ${target} ${M_TEST_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(${target}_tests PRIVATE
        VELUNORA_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests"
        VELUNORA_RESOURCE_DIR="${VELUNORA_RESOURCE_DIR}"
        VELUNORA_SHARED_DATA_DIR="${VELUNORA_SHARED_DATA_DIR}")
      gtest_discover_tests(${target}_tests PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
    endif()
  endif()
endfunction()
