# cmake -DTOOL=<aprotocol> -DOUT=<docs/messages.md> -P WriteMessagesDoc.cmake
execute_process(COMMAND ${TOOL} list --markdown OUTPUT_FILE ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "aprotocol list --markdown failed: ${rc}")
endif()
