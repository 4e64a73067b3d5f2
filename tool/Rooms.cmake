# The tool's include rule: each room includes only its own headers and those
# of the rooms below it, so the layers read from the top down:
#
#   main.cpp -> cmd -> talk, report, contract -> decode -> bind, io -> text
#
# bind alone reaches into the library's own catalogue (common/); nothing but
# main.cpp includes a command's header. The library's public header and the
# host services header are everyone's.
#
#   cmake -DROOT=<tool folder> [-DSTAMP=<file>] -P Rooms.cmake
#
# Fails naming every include that breaks the rule; writes STAMP when none does.
cmake_minimum_required(VERSION 3.13)
set(allowed_text   text)
set(allowed_io     io text)
set(allowed_bind   bind text common)
set(allowed_decode decode bind io text)
set(allowed_talk   talk decode bind io text)
set(allowed_report report decode bind io text)
set(allowed_contract contract decode bind io text)
set(allowed_cmd    cmd talk report contract decode bind io text)
set(allowed_main   cmd talk report contract decode bind io text)
set(everyone AProtocol.h HostServices.h)

file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.cpp)
set(faults "")
foreach(f IN LISTS files)
  string(REGEX MATCH "^[^/]+" top "${f}")
  if(f STREQUAL "main.cpp")
    set(room main)
  elseif(DEFINED allowed_${top})
    set(room ${top})
  else()
    list(APPEND faults "${f}: not in a room")
    continue()
  endif()
  file(STRINGS ${ROOT}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" inc "${line}")
    if(inc IN_LIST everyone)
      continue()
    endif()
    string(REGEX MATCH "^[^/]+/" dir "${inc}")
    string(REGEX REPLACE "/$" "" dir "${dir}")
    if(dir STREQUAL "")
      list(APPEND faults "${f}: includes \"${inc}\" without its room (write \"room/${inc}\")")
    elseif(NOT dir IN_LIST allowed_${room})
      list(APPEND faults "${f}: the ${room} room may not include \"${inc}\"")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "The tool's include rule is broken:\n  ${text}\n(tool/Rooms.cmake says which room may include which)")
endif()
if(STAMP)
  file(WRITE ${STAMP} "")
endif()
