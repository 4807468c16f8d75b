# velunora_module(NAME <name> [OUTSIDE_CORE] [LABEL <label>] [LIBS <targets>...] [TEST_LIBS ...]
#                 [TEST_ENVIRONMENT <VAR=value>...])
#   Builds the static library <name> from every .cpp beside the calling CMakeLists.txt, adds it to
#   velunora_core (unless OUTSIDE_CORE: the platform layer and the screens are not part of the core)
#   and builds the tests in tests/ when present. Test files are compiled into one binary per module;
#   each test case is registered with CTest and labelled <label> ("unit" unless given) so the
#   sanitizer pass can pick them out.
function(velunora_module)
  cmake_parse_arguments(M "OUTSIDE_CORE" "NAME;LABEL" "LIBS;TEST_LIBS;TEST_ENVIRONMENT" ${ARGN})
  if(NOT M_LABEL)
    set(M_LABEL unit)
  endif()
  set(target ${M_NAME})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${target} STATIC ${sources})
  # Headers are included by their path from the repository root: "core/foundation/Tracer.h".
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${M_LIBS})
  if(NOT M_OUTSIDE_CORE)
    target_link_libraries(velunora_core INTERFACE ${target})
  endif()

  if(VELUNORA_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(test_sources)
      add_executable(${target}_tests ${test_sources})
      target_link_libraries(${target}_tests PRIVATE ${target} ${M_TEST_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(${target}_tests PRIVATE
        VELUNORA_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests"
        VELUNORA_RESOURCE_DIR="${VELUNORA_RESOURCE_DIR}"
        VELUNORA_SHARED_DATA_DIR="${VELUNORA_SHARED_DATA_DIR}")
      set(test_properties LABELS ${M_LABEL})
      if(M_TEST_ENVIRONMENT)
        list(APPEND test_properties ENVIRONMENT "${M_TEST_ENVIRONMENT}")
      endif()
      gtest_discover_tests(${target}_tests PROPERTIES ${test_properties} DISCOVERY_TIMEOUT 60)
    endif()
  endif()
endfunction()
