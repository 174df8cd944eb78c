# Read by CPack for each generator it runs (CPACK_PROJECT_CONFIG_FILE): what
# the tarball and the RPM do differently from the Debian package, whose
# settings CPackConfig.cmake holds; and for every package, the Windows ZIP
# too, the time it is stamped with.
set(packaging "${CPACK_MORALFIX_SOURCE_DIR}/packaging")
include("${packaging}/source_date_epoch.cmake")
if(CPACK_GENERATOR STREQUAL "TGZ")
  # Staged as an install in /usr/local, so that the service names
  # /usr/local/bin/moralfix; packaging/tarball/add_to_package.cmake moves
  # the folders to the top. The manual page stays as it is: man reads it
  # uncompressed wherever a sysop puts it.
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_MORALFIX_TARBALL_NAME}")
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_INSTALL_PREFIX /usr/local)
  set(CPACK_PRE_BUILD_SCRIPTS "${packaging}/tarball/add_to_package.cmake" "${packaging}/finish_package.cmake")
elseif(CPACK_GENERATOR STREQUAL "RPM")
  set(CPACK_PRE_BUILD_SCRIPTS "${CPACK_MORALFIX_SOURCE_DIR}/man/compress_for_package.cmake"
    "${packaging}/rpm/add_to_package.cmake" "${packaging}/finish_package.cmake")
endif()
