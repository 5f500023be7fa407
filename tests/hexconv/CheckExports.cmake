# Fails unless the library's dynamic symbol table defines exactly Convert and converter.
execute_process(COMMAND nm -D --defined-only --format=posix ${LIB}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REGEX MATCHALL "(^|\n)[^ \n]+" names "${out}")
list(TRANSFORM names STRIP)
# The linker's section bounds and AddressSanitizer's ODR markers are not the library's own.
list(FILTER names EXCLUDE REGEX "^(__bss_start|_edata|_end|__odr_asan\\..*)$")
list(SORT names)
if(NOT names STREQUAL "_Z7Convert7CString;converter")
  message(FATAL_ERROR "${LIB} exports: ${names}")
endif()
