# Dependencies of a cross build. The header-only libraries are the build machine's Debian
# packages used as they are: their headers are linked into a folder of this build so that the
# cross compiler sees them and nothing else of the build machine's include folder.
# GoogleTest is built from Debian's source package (tests/CMakeLists.txt).

set(RW_CROSS_HEADERS ${CMAKE_BINARY_DIR}/cross-headers)
file(MAKE_DIRECTORY ${RW_CROSS_HEADERS})

function(rw_header_only target header_dir)
  set(source /usr/include/${header_dir})
  if(NOT IS_DIRECTORY ${source})
    message(FATAL_ERROR "${source} is missing: install the Debian package that provides ${target}")
  endif()
  file(CREATE_LINK ${source} ${RW_CROSS_HEADERS}/${header_dir} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${RW_CROSS_HEADERS})
  # Keep the cross compiler's own warnings from the third-party headers out of -Werror.
  set_target_properties(${target} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${RW_CROSS_HEADERS})
endfunction()

rw_header_only(nlohmann_json::nlohmann_json nlohmann)
rw_header_only(CLI11::CLI11 CLI)
