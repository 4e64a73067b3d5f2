# The tool's pieces that run without its commands: captures, the outbound
# check, identifier lists, building, JSON and output. The unit tests and the
# capture fuzzer link them by themselves.
set(APROTOCOL_TOOL_PIECES Capture.cpp Outbound.cpp IdList.cpp Reasons.cpp Messages.cpp Build.cpp Json.cpp Out.cpp
                          LogSink.cpp Colour.cpp Channel.cpp)
list(TRANSFORM APROTOCOL_TOOL_PIECES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
