# velunora_add_suite_tests(<target> LABEL <label> [ENVIRONMENT <VAR=value>...])
#   Registers the GoogleTest binary <target> with CTest as one test per suite, named after the suite.
#   The suites are listed when the binary is built; until then CTest shows one failing placeholder.
set(VELUNORA_LIST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/VelunoraListSuites.cmake)

function(velunora_add_suite_tests target)
  cmake_parse_arguments(S "" "LABEL" "ENVIRONMENT" ${ARGN})
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${target}> -D OUT=${suites_file} -D LABEL=${S_LABEL}
            "-D ENVIRONMENT=${S_ENVIRONMENT}" -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR}
            -P ${VELUNORA_LIST_SUITES_SCRIPT}
    BYPRODUCTS ${suites_file}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS [=[${suites_file}]=])\n"
    "  include([=[${suites_file}]=])\n"
    "else()\n"
    "  add_test([=[${target}_NOT_BUILT]=] [=[${target}_NOT_BUILT]=])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
