# Where kovra goes on a user's machine: the programs in bin/, our own libraries in a private
# folder beside the system's (their names, libkovra-afx and libTrovix, are nobody else's business
# and must not meet another package's), and the desktop's data: entry, icons, metainfo, manual
# pages and bash completion.
#
# Included before the folders are added, so that the compile option below reaches every target;
# the rules that name targets are made at the end of the top-level folder, once every target of
# every folder exists.
include(GNUInstallDirs)

option(KOVRA_REQUIRE_INSTALL_TOOLS
  "Fail when a tool the installed data needs (scdoc, python3) is missing, instead of leaving that data out" OFF)
set(KOVRA_HOMEPAGE "https://github.com/kovra/kovra" CACHE STRING
  "The project's home page, named by the metainfo and the package")

# The id the desktop and AppStream know the program by; the desktop entry and the metainfo
# file carry it in their names.
set(KOVRA_APP_ID io.github.kovra.kovra)

set(KOVRA_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/kovra)

# Relative to $ORIGIN, so that the installed tree works wherever it is unpacked and carries no
# path of the machine that built it.
file(RELATIVE_PATH _kovra_bin_to_lib
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${KOVRA_INSTALL_PRIVATE_LIBDIR})
set(KOVRA_PROGRAM_RUNPATH "$ORIGIN/${_kovra_bin_to_lib}")
set(KOVRA_LIBRARY_RUNPATH "$ORIGIN")

# The build tree's own search path is $ORIGIN (top-level); the folders CMake adds for linked
# libraries are made relative too, so not even the build tree's binaries hold its absolute path.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
# __FILE__ (assertions, test messages) names sources relative to the tree, not where it was built.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

find_program(KOVRA_SCDOC scdoc)
find_program(KOVRA_GZIP gzip)
find_package(Python3 COMPONENTS Interpreter)
if(KOVRA_REQUIRE_INSTALL_TOOLS)
  foreach(_tool KOVRA_SCDOC KOVRA_GZIP Python3_EXECUTABLE)
    if(NOT ${_tool})
      message(FATAL_ERROR "${_tool} not found: scripts/package.sh installs what the package needs")
    endif()
  endforeach()
endif()

# Manual pages: scdoc sources, rendered and compressed at build time (gzip -n: no name and no
# time stamp in the archive, so the same source gives the same bytes).
function(kovra_man_pages)
  if(NOT KOVRA_SCDOC OR NOT KOVRA_GZIP)
    message(STATUS "scdoc or gzip not found: the manual pages are not made")
    return()
  endif()
  set(pages)
  foreach(name IN LISTS ARGN)
    set(source ${PROJECT_SOURCE_DIR}/packaging/man/${name}.scd)
    set(configured ${PROJECT_BINARY_DIR}/man/${name}.scd)
    set(rendered ${PROJECT_BINARY_DIR}/man/${name})
    set(page ${rendered}.gz)
    configure_file(${source} ${configured} @ONLY)
    # Two steps, not a pipe: a page scdoc refuses must stop the build, not leave an empty page.
    add_custom_command(OUTPUT ${page}
      COMMAND sh -c "'${KOVRA_SCDOC}' < '${configured}' > '${rendered}'"
      COMMAND ${KOVRA_GZIP} -9nf ${rendered}
      DEPENDS ${configured}
      COMMENT "Rendering the manual page ${name}"
      VERBATIM)
    list(APPEND pages ${page})
  endforeach()
  add_custom_target(kovra_man_pages ALL DEPENDS ${pages})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set(KOVRA_MAN_PAGES ${pages} PARENT_SCOPE)
endfunction()

# Desktop icons: the scalable drawing res/art/kovra.svg, and every PNG size of the hicolor theme
# rendered from it by rsvg-convert (Debian's librsvg2-bin).
function(kovra_desktop_icons)
  find_program(KOVRA_RSVG_CONVERT rsvg-convert)
  if(NOT KOVRA_RSVG_CONVERT)
    message(STATUS "rsvg-convert not found: the desktop icons are not made")
    return()
  endif()
  set(svg ${PROJECT_SOURCE_DIR}/res/art/kovra.svg)
  set(root ${PROJECT_BINARY_DIR}/icons)
  set(icons ${root}/hicolor/scalable/apps/kovra.svg)
  add_custom_command(OUTPUT ${root}/hicolor/scalable/apps/kovra.svg
    COMMAND ${CMAKE_COMMAND} -E make_directory ${root}/hicolor/scalable/apps
    COMMAND ${CMAKE_COMMAND} -E copy ${svg} ${root}/hicolor/scalable/apps/kovra.svg
    DEPENDS ${svg}
    VERBATIM)
  foreach(size 16 32 48 64 128 256)
    set(png ${root}/hicolor/${size}x${size}/apps/kovra.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${root}/hicolor/${size}x${size}/apps
      COMMAND ${KOVRA_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${svg}
      DEPENDS ${svg}
      COMMENT "Rendering the ${size}-pixel desktop icon"
      VERBATIM)
    list(APPEND icons ${png})
  endforeach()
  add_custom_target(kovra_desktop_icons ALL DEPENDS ${icons})
  install(DIRECTORY ${root}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  set(KOVRA_ICONS ${icons} PARENT_SCOPE)
endfunction()

# The release the metainfo names is the newest entry of the package's change log; its date is
# taken from there too, so that a release is written down in one place.
function(kovra_read_changelog)
  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog lines)
  list(GET lines 0 first)
  if(NOT first MATCHES "^kovra \\(([^)]+)\\)")
    message(FATAL_ERROR "packaging/debian/changelog: the first line names no version: ${first}")
  endif()
  set(version ${CMAKE_MATCH_1})
  foreach(line IN LISTS lines)
    if(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
      set(day ${CMAKE_MATCH_1})
      set(month_name ${CMAKE_MATCH_2})
      set(year ${CMAKE_MATCH_3})
      break()
    endif()
  endforeach()
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months "${month_name}" month)
  if(NOT year OR month LESS 0)
    message(FATAL_ERROR "packaging/debian/changelog: the first entry has no date")
  endif()
  math(EXPR month "${month} + 1")
  string(LENGTH "${day}" day_length)
  if(day_length EQUAL 1)
    set(day 0${day})
  endif()
  if(month LESS 10)
    set(month 0${month})
  endif()
  if(NOT version STREQUAL PROJECT_VERSION)
    message(WARNING "packaging/debian/changelog's newest entry is ${version}, the project is "
      "${PROJECT_VERSION}: add an entry for the release (the package is not built until then)")
  endif()
  set(KOVRA_CHANGELOG_VERSION ${version} PARENT_SCOPE)
  set(KOVRA_RELEASE_DATE ${year}-${month}-${day} PARENT_SCOPE)
endfunction()

kovra_read_changelog()

function(kovra_install)
  # Programs. kovractl comes from its own folder, which a tree may not have yet.
  set(programs kovra qk6120-sim)
  if(TARGET kovractl)
    list(APPEND programs kovractl)
  endif()
  set_target_properties(${programs} PROPERTIES INSTALL_RPATH "${KOVRA_PROGRAM_RUNPATH}")
  install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # Our libraries: a soname version, found by their users beside them. Nothing links against
  # them from outside, so the unversioned development link is not installed.
  set(libraries kovra_afx kovra_qt Trovix)
  set_target_properties(${libraries} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    INSTALL_RPATH "${KOVRA_LIBRARY_RUNPATH}")
  install(TARGETS ${libraries} LIBRARY DESTINATION ${KOVRA_INSTALL_PRIVATE_LIBDIR} NAMELINK_SKIP)

  # The desktop's data.
  set(packaging ${PROJECT_SOURCE_DIR}/packaging)
  set(generated ${PROJECT_BINARY_DIR}/packaging)
  configure_file(${packaging}/${KOVRA_APP_ID}.metainfo.xml.in
    ${generated}/${KOVRA_APP_ID}.metainfo.xml @ONLY)
  configure_file(${packaging}/debian/copyright ${generated}/copyright @ONLY)
  install(FILES ${packaging}/${KOVRA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${generated}/${KOVRA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${packaging}/bash-completion/kovractl
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  kovra_desktop_icons()
  kovra_man_pages(kovra.1 kovractl.1 qk6120-sim.1)
  set(data
    ${CMAKE_INSTALL_DATADIR}/applications/${KOVRA_APP_ID}.desktop
    ${CMAKE_INSTALL_DATADIR}/metainfo/${KOVRA_APP_ID}.metainfo.xml
    ${CMAKE_INSTALL_DATADIR}/bash-completion/completions/kovractl
    ${CMAKE_INSTALL_DOCDIR}/copyright)
  foreach(file IN LISTS KOVRA_ICONS)
    file(RELATIVE_PATH file ${PROJECT_BINARY_DIR}/icons ${file})
    list(APPEND data ${CMAKE_INSTALL_DATADIR}/icons/${file})
  endforeach()
  foreach(file IN LISTS KOVRA_MAN_PAGES)
    get_filename_component(file ${file} NAME)
    list(APPEND data ${CMAKE_INSTALL_MANDIR}/man1/${file})
  endforeach()

  # The licence and the change log, where Debian keeps them for every package.
  if(KOVRA_GZIP)
    set(changelog ${generated}/changelog.gz)
    add_custom_command(OUTPUT ${changelog}
      COMMAND sh -c "'${KOVRA_GZIP}' -9nc '${packaging}/debian/changelog' > '${changelog}'"
      DEPENDS ${packaging}/debian/changelog
      VERBATIM)
    add_custom_target(kovra_changelog ALL DEPENDS ${changelog})
    install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
    list(APPEND data ${CMAKE_INSTALL_DOCDIR}/changelog.gz)
  endif()
  install(FILES ${generated}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

  if(KOVRA_TESTS)
    # The installed tree, checked as a user would get it: staged with DESTDIR and stripped as the
    # package is, then every file looked at for the build machine's paths and every binary for
    # its search path.
    add_test(NAME install_tree
      COMMAND ${CMAKE_COMMAND}
        -DBUILD_DIR=${PROJECT_BINARY_DIR}
        -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
        -DSANITIZED=${KOVRA_SANITIZE}
        -DSTAGE=${PROJECT_BINARY_DIR}/install-check
        -DPREFIX=${CMAKE_INSTALL_PREFIX}
        -DBINDIR=${CMAKE_INSTALL_BINDIR}
        -DLIBDIR=${KOVRA_INSTALL_PRIVATE_LIBDIR}
        "-DPROGRAMS=${programs}"
        "-DDATA=${data}"
        "-DLIBRARIES=libkovra-afx.so.${PROJECT_VERSION_MAJOR};libkovra-qt.so.${PROJECT_VERSION_MAJOR};libTrovix.so.${PROJECT_VERSION_MAJOR}"
        -P ${PROJECT_SOURCE_DIR}/cmake/CheckInstall.cmake)
    set_tests_properties(install_tree PROPERTIES TIMEOUT 300)
  endif()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kovra_install)
