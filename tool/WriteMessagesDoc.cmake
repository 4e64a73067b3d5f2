# cmake -DTOOL=<aprotocol> -DOUT=<docs/messages.md> -DSCHEMA=<docs/messages.schema.json> -P WriteMessagesDoc.cmake
execute_process(COMMAND ${TOOL} list --markdown OUTPUT_FILE ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "aprotocol list --markdown failed: ${rc}")
endif()
execute_process(COMMAND ${TOOL} schema OUTPUT_FILE ${SCHEMA} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "aprotocol schema failed: ${rc}")
endif()
