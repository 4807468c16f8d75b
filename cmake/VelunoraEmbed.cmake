# velunora_embed_bytes(<target> <file> <header> <function>)
#   Compiles the bytes of <file> into <target> as `std::span<const unsigned char> <function>()`,
#   declared in <header> (a path from the repository root). Reconfigures when the file changes.
function(velunora_embed_bytes target file header function)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: run tools/setup-debian.sh")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${function}Data.cpp)
  file(CONFIGURE OUTPUT ${output} CONTENT [[
#include "@header@"

namespace {
const unsigned char k@function@Bytes[] = {@bytes@};
}

std::span<const unsigned char> @function@()
{
    return k@function@Bytes;
}
]] @ONLY)
  target_sources(${target} PRIVATE ${output})
endfunction()
