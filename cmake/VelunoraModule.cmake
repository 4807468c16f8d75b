# velunora_module(NAME <name> [OUTSIDE_CORE] [LABEL <label>] [LIBS <targets>...] [TEST_LIBS ...]
#                 [TEST_ENVIRONMENT <VAR=value>...] [SOURCE_DIRS <folders>...] [PRECOMPILE <headers>...])
#   Builds the static library <name> from every .cpp beside the calling CMakeLists.txt (and in each of
#   SOURCE_DIRS, for a module whose headers are split over folders by who may include them), adds it to
#   velunora_core (unless OUTSIDE_CORE: the platform layer and the screens are not part of the core)
#   and builds the tests in tests/ when present. Test files are compiled into one binary per module;
#   each test suite is registered with CTest and labelled <label> ("unit" unless given) so the
#   sanitizer pass can pick them out.
#
#   Most of a file's compile time goes into parsing the OpenCV, Qt and GoogleTest headers, so CI compiles
#   a module's files in batches (CMake's unity build): every file of a batch is one translation unit, and
#   names in anonymous namespaces or static ones must not collide within the target. Off by default, so
#   that a developer's build compiles and checks each file on its own.
#   Where the library files are compiled one by one, CI precompiles the standard headers and the
#   module's PRECOMPILE headers (the OpenCV or Qt headers most of its files include) once per target
#   instead: each file still compiles on its own, so a missing include of the project's own headers
#   shows, but one of those third-party headers no longer does.
option(VELUNORA_UNITY_TESTS "Compile each module's test files in batches (unity build)" OFF)
option(VELUNORA_UNITY_LIBRARIES "Compile each module's library files in batches (unity build)" OFF)
option(VELUNORA_PRECOMPILED_HEADERS "Precompile the standard and each module's PRECOMPILE headers" OFF)
set(VELUNORA_UNITY_BATCH_SIZE 32 CACHE STRING "Files per batch of a unity build")

set(velunora_standard_headers <algorithm> <chrono> <functional> <map> <memory> <mutex> <optional> <string>
    <vector>)

function(velunora_precompile_headers target)
  set(headers ${velunora_standard_headers} ${ARGN})
  # C++ headers only: a module may hold a C file.
  list(TRANSFORM headers REPLACE "^(.+)$" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

function(velunora_unity_build target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                        UNITY_BUILD_BATCH_SIZE ${VELUNORA_UNITY_BATCH_SIZE})
  # A batch includes its .cpp files, so GCC takes a fixture in an anonymous namespace for one in a
  # header and warns about every test derived from it; in a file of its own there is nothing to warn.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

function(velunora_module)
  cmake_parse_arguments(M "OUTSIDE_CORE" "NAME;LABEL" "LIBS;TEST_LIBS;TEST_ENVIRONMENT;SOURCE_DIRS;PRECOMPILE" ${ARGN})
  if(NOT M_LABEL)
    set(M_LABEL unit)
  endif()
  set(target ${M_NAME})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR} ${M_SOURCE_DIRS})
  set(sources)
  set(test_sources)
  foreach(dir ${dirs})
    # Headers are listed too, so that moc sees a Q_OBJECT class that has no .cpp of its own.
    file(GLOB dir_sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c ${dir}/*.h)
    file(GLOB dir_tests CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
    list(APPEND sources ${dir_sources})
    list(APPEND test_sources ${dir_tests})
  endforeach()
  add_library(${target} STATIC ${sources})
  # Headers are included by their path from the repository root: "core/foundation/Tracer.h".
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${M_LIBS})
  if(VELUNORA_UNITY_LIBRARIES)
    velunora_unity_build(${target})
  elseif(VELUNORA_PRECOMPILED_HEADERS)
    velunora_precompile_headers(${target} ${M_PRECOMPILE})
  endif()
  if(NOT M_OUTSIDE_CORE)
    target_link_libraries(velunora_core INTERFACE ${target})
  endif()

  if(VELUNORA_BUILD_TESTS)
    if(test_sources)
      add_executable(${target}_tests ${test_sources})
      if(VELUNORA_UNITY_TESTS)
        velunora_unity_build(${target}_tests)
      endif()
      target_link_libraries(${target}_tests PRIVATE ${target} ${M_TEST_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(${target}_tests PRIVATE
        VELUNORA_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests"
        VELUNORA_RESOURCE_DIR="${VELUNORA_RESOURCE_DIR}"
        VELUNORA_SHARED_DATA_DIR="${VELUNORA_SHARED_DATA_DIR}")
      if(VELUNORA_SANITIZE AND M_LABEL STREQUAL "ui")
        target_sources(${target}_tests PRIVATE ${PROJECT_SOURCE_DIR}/platform/testing/sanitizer/LeakSuppressions.cpp)
      endif()
      velunora_add_suite_tests(${target}_tests LABEL ${M_LABEL} ENVIRONMENT ${M_TEST_ENVIRONMENT})
    endif()
  endif()
endfunction()
