# Fails unless the DLL's export table names exactly Convert and converter.
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${DLL}")
endif()
# The names follow "[Ordinal/Name Pointer] Table", one "\t[   n] name" line each. The brackets go
# before the text becomes a list: CMake reads them as quoting inside lists.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" table "${out}")
string(REPLACE "[Ordinal/Name Pointer] Table\n" "" table "${table}")
string(REGEX REPLACE "\t\\[ *[0-9]+\\] " "" table "${table}")
string(STRIP "${table}" table)
string(REPLACE "\n" ";" names "${table}")
list(SORT names)
if(NOT names STREQUAL "_Z7Convert7CString;converter")
  message(FATAL_ERROR "${DLL} exports: ${names}")
endif()
