# The tool's rooms below its commands (text, io, bind, decode, talk, report, contract)
# as one static library, which the tool, the unit tests and the tool's
# fuzzers link. aprotocol_toolkit(NAME LIBRARY) adds it as target NAME,
# linked with LIBRARY (the library itself, or the fuzzers' instrumented
# copy of it).
set(APROTOCOL_TOOL_DIR ${CMAKE_CURRENT_LIST_DIR})
set(APROTOCOL_TOOL_ROOMS text io bind decode talk report contract)
# Compressed captures are read as they are (io/Compressed.cpp): gzip, xz
# and zstd. Global, for the tests that make compressed captures of their own.
if(NOT TARGET PkgConfig::ZLIB)
  pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET GLOBAL zlib)
  pkg_check_modules(LZMA REQUIRED IMPORTED_TARGET GLOBAL liblzma)
  pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET GLOBAL libzstd)
endif()

function(aprotocol_toolkit name library)
  set(sources "")
  foreach(room IN LISTS APROTOCOL_TOOL_ROOMS)
    file(GLOB room_sources CONFIGURE_DEPENDS ${APROTOCOL_TOOL_DIR}/${room}/*.cpp)
    list(APPEND sources ${room_sources})
  endforeach()
  # The simulator's default scenario and the capture it streams, built in
  # so that `aprotocol simulate` needs no file beside it; and the report
  # page's own script and style.
  set(embedded ${CMAKE_SOURCE_DIR}/examples/default-scenario.jsonl ${CMAKE_SOURCE_DIR}/examples/drive.jsonl
      ${APROTOCOL_TOOL_DIR}/report/report.js ${APROTOCOL_TOOL_DIR}/report/report.css)
  string(REPLACE ";" "|" embedded_files "${embedded}")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}-Embedded.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DFILES=${embedded_files} -P ${APROTOCOL_TOOL_DIR}/Embed.cmake
    DEPENDS ${embedded} ${APROTOCOL_TOOL_DIR}/Embed.cmake
    COMMENT "Building the default scenario and the report page into the tool"
    VERBATIM)
  add_library(${name} STATIC ${sources} ${out})
  # Files of any size and inode on a 32-bit target (armhf): without it
  # stat(2) and readdir(3) fail with EOVERFLOW on a large file system, and
  # a file the tool must not overwrite could pass for one that is not there.
  target_compile_definitions(${name} PUBLIC _FILE_OFFSET_BITS=64)
  target_include_directories(${name} PUBLIC ${APROTOCOL_TOOL_DIR} ${CMAKE_SOURCE_DIR}/host ${CMAKE_SOURCE_DIR}/include)
  # The library's own catalogue, for the bind room; the include check keeps
  # the other rooms out of it.
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/func)
  target_link_libraries(${name} PUBLIC ${library} PkgConfig::JSONC PkgConfig::SODIUM)
  target_link_libraries(${name} PRIVATE PkgConfig::ZLIB PkgConfig::LZMA PkgConfig::ZSTD)
  if(APROTOCOL_PROMPT)
    target_compile_definitions(${name} PRIVATE APROTOCOL_TOOL_PROMPT=1)
    target_include_directories(${name} SYSTEM PRIVATE ${READLINE_INCLUDE_DIR})
    target_link_libraries(${name} PUBLIC ${READLINE_LIBRARY})
  endif()
endfunction()
