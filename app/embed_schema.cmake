# Writes the schema script into a C++ header as one raw string literal, so the
# library carries the script it was built from. Run with -DINPUT=… -DOUTPUT=….
file(READ ${INPUT} script)
string(FIND "${script}" ")korvane_schema\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw string delimiter")
endif()
file(WRITE ${OUTPUT}.tmp "// Generated from app/schema.sql by app/embed_schema.cmake; do not edit.\n#pragma once\n\ninline constexpr const char kDeliveredSchemaScript[] = R\"korvane_schema(${script})korvane_schema\";\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
