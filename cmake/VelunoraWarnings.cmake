# GCC 12, Debian 12's compiler, warns in builds at -O3 (Release) about libstdc++ code it inlined into
# sound code of ours:
# - restrict: "text" + std::string&&, or std::string = "text", becomes a memcpy of 2^63 bytes at a
#   negative offset (GCC bug 105329);
# - array-bounds, and with that off stringop-overflow: std::vector<uint8_t>::insert of many bytes at the
#   end of a vector of a few becomes a copy past the vector's old end.
# velunora_gcc_false_alarm(<warning> <target> <file>...) turns that warning off for the files of <target>
# named, whose code of that kind is sound. A file of a unity batch cannot take an option of its own
# without leaving its batch for a compile of its own, so a batched target takes it whole.
function(velunora_gcc_false_alarm warning target)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR NOT TARGET ${target})
    return()
  endif()
  get_target_property(batched ${target} UNITY_BUILD)
  if(batched)
    target_compile_options(${target} PRIVATE -Wno-${warning})
  else()
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -Wno-${warning})
  endif()
endfunction()
