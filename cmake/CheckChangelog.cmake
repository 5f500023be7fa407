# Run by CPack before it builds the package: the change log's newest entry must be this release.
if(NOT CPACK_KOVRA_CHANGELOG_VERSION STREQUAL CPACK_PACKAGE_VERSION)
  message(FATAL_ERROR "packaging/debian/changelog's newest entry is "
    "${CPACK_KOVRA_CHANGELOG_VERSION}, the package is ${CPACK_PACKAGE_VERSION}: "
    "write an entry for this release first")
endif()
