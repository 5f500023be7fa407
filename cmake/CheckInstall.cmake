# Installs the build into a staging folder as the package does (DESTDIR, stripped) and checks
# what a user would get: every program, library and data file in its place, no path of the
# build machine in any file, search paths relative to $ORIGIN only, and every library of ours
# found by the loader in the installed tree.
#
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DSANITIZED=ON|OFF -DSTAGE=... -DPREFIX=... -DBINDIR=... -DLIBDIR=...
#         -DPROGRAMS=... -DLIBRARIES=... -DDATA=... -P CheckInstall.cmake

set(failures)
function(fail text)
  set(failures ${failures} "${text}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${STAGE})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE} ${CMAKE_COMMAND} --install ${BUILD_DIR} --strip
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${errors}")
endif()
set(root ${STAGE}${PREFIX})

foreach(program IN LISTS PROGRAMS)
  if(NOT EXISTS ${root}/${BINDIR}/${program})
    fail("${BINDIR}/${program} is not installed")
  endif()
endforeach()
foreach(library IN LISTS LIBRARIES)
  if(NOT IS_SYMLINK ${root}/${LIBDIR}/${library} OR NOT EXISTS ${root}/${LIBDIR}/${library})
    fail("${LIBDIR}/${library} is not installed as a link to the library")
  endif()
endforeach()
file(GLOB development_links ${root}/${LIBDIR}/*.so)
foreach(link IN LISTS development_links)
  fail("${link}: an unversioned library name in the private folder")
endforeach()
foreach(file IN LISTS DATA)
  if(NOT EXISTS ${root}/${file})
    fail("${file} is not installed")
  endif()
endforeach()

find_program(READELF readelf REQUIRED)
find_program(LDD ldd REQUIRED)
file(GLOB_RECURSE installed LIST_DIRECTORIES false ${STAGE}/*)
foreach(file IN LISTS installed)
  if(IS_SYMLINK ${file})
    continue()
  endif()
  file(RELATIVE_PATH name ${root} ${file})

  file(READ ${file} magic LIMIT 4 HEX)
  set(elf OFF)
  if(magic STREQUAL "7f454c46")
    set(elf ON)
  endif()

  # Paths of the build machine: compressed files (manual pages, change log) are looked at as
  # they unpack. A sanitized build's binaries name their sources in the sanitizers' reports by
  # design; such a build is never packaged, so its binaries are left out of this look.
  if(elf AND SANITIZED)
    set(lines)
  elseif(file MATCHES "\\.gz$")
    execute_process(COMMAND gzip -dc ${file} OUTPUT_VARIABLE text RESULT_VARIABLE result)
    string(REPLACE "\n" ";" lines "${text}")
  else()
    file(STRINGS ${file} lines REGEX "/")
  endif()
  foreach(dir IN ITEMS ${BUILD_DIR} ${SOURCE_DIR})
    foreach(line IN LISTS lines)
      string(FIND "${line}" "${dir}" at)
      if(at GREATER_EQUAL 0)
        fail("${name} holds the build machine's path ${dir}")
        break()
      endif()
    endforeach()
  endforeach()

  if(NOT elf)
    continue()
  endif()
  execute_process(COMMAND ${READELF} -d ${file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
  if(dynamic MATCHES "\\(RPATH\\)")
    fail("${name} has an RPATH, which LD_LIBRARY_PATH cannot override; RUNPATH is meant")
  endif()
  if(dynamic MATCHES "\\(RUNPATH\\)[^[]*\\[([^]]*)\\]")
    string(REPLACE ":" ";" entries "${CMAKE_MATCH_1}")
    foreach(entry IN LISTS entries)
      if(NOT entry MATCHES "^\\$ORIGIN(/|$)")
        fail("${name}: RUNPATH entry '${entry}' is not relative to $ORIGIN")
      endif()
    endforeach()
  endif()

  # Where the loader finds our libraries for this file: in the installed tree, nowhere else.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ${LDD} ${file}
    OUTPUT_VARIABLE resolved RESULT_VARIABLE result)
  string(REPLACE "\n" ";" resolved "${resolved}")
  foreach(line IN LISTS resolved)
    if(line MATCHES "^[ \t]*(libkovra[^ ]*|libTrovix[^ ]*) => (.*) \\(0x")
      set(library ${CMAKE_MATCH_1})
      file(REAL_PATH ${CMAKE_MATCH_2} path)
      file(REAL_PATH ${root}/${LIBDIR}/${library} expected)
      if(NOT path STREQUAL expected)
        fail("${name}: ${library} is found at ${path}, not in ${LIBDIR}")
      endif()
    elseif(line MATCHES "not found")
      fail("${name}: ${line}")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The installed tree is not what a user should get:\n  ${text}")
endif()
list(LENGTH installed count)
message(STATUS "${count} installed files checked under ${root}")
