# The Debian package, made by CPack from the install rules (cmake/Install.cmake): one source of
# truth for what goes where, the version from project(), and the dependencies computed by
# dpkg-shlibdeps from the binaries themselves. scripts/package.sh configures and runs it.
#
# The package is meant to be built with CMAKE_INSTALL_PREFIX=/usr (scripts/package.sh does), so
# that GNUInstallDirs puts the private libraries under lib/<multiarch>/kovra.
set(KOVRA_MAINTAINER "The kovra developers <kovra@example.org>" CACHE STRING
  "The Debian package's maintainer")

function(kovra_package)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME kovra)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR "The kovra developers")
  set(CPACK_PACKAGE_CONTACT "${KOVRA_MAINTAINER}")
  set(CPACK_PACKAGE_HOMEPAGE_URL "${KOVRA_HOMEPAGE}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "QK6120 measuring device: live status and firmware writing")
  set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/debian/description)
  set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
  # Debian wants stripped binaries (the build's debug information also names its folders).
  set(CPACK_STRIP_FILES ON)
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Qt's and libcrypto's packages (kovractl's journal) come from the libraries the programs link.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The window's Russian texts need a font with Cyrillic letters; any desktop has one.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core | fonts-cyrillic")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

  # A release needs its entry in the change log: the package refuses to be built without one.
  set(CPACK_KOVRA_CHANGELOG_VERSION ${KOVRA_CHANGELOG_VERSION})
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/CheckChangelog.cmake)

  include(CPack)
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kovra_package)
