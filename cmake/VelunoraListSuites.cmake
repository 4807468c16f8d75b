# Script mode, run after a test binary is linked: lists its GoogleTest suites and writes a CTest file
# that registers one test per suite (the binary run with --gtest_filter=<suite>.*). One process per
# suite instead of one per test case: a process start costs more than most cases, above all under
# the sanitizers.
#   -D EXE=<binary> -D OUT=<ctest file> -D LABEL=<label> -D ENVIRONMENT=<VAR=value;...> -D WORKDIR=<dir>
execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_QUIET RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${result})")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(count 0)
foreach(line IN LISTS lines)
  # A suite line: "Suite." or "Prefix/Suite/0.  # TypeParam = int"; test lines are indented.
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script "add_test([=[${suite}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=])\n")
    string(APPEND script "set_tests_properties([=[${suite}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=]"
                         " LABELS [=[${LABEL}]=]")
    if(ENVIRONMENT)
      string(APPEND script " ENVIRONMENT [=[${ENVIRONMENT}]=]")
    endif()
    string(APPEND script ")\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${EXE} lists no test suite")
endif()
file(WRITE "${OUT}" "${script}")
