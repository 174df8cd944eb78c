# Included by CPack's project settings, for each package: the time every
# package is stamped with (its files' times, the RPM's build time) is that
# of the commit being packed, so that two builds of one commit, from any
# clone, at any time, give the same bytes. A SOURCE_DATE_EPOCH already set
# (a distribution's build) holds; without git (a tarball of the sources, or
# a clone git will not read), the date of the changelog's latest entry.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(epoch)
  find_program(MORALFIX_GIT git)
  if(MORALFIX_GIT AND EXISTS "${CPACK_MORALFIX_SOURCE_DIR}/.git")
    execute_process(COMMAND "${MORALFIX_GIT}" -C "${CPACK_MORALFIX_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    file(STRINGS "${CPACK_MORALFIX_SOURCE_DIR}/packaging/debian/changelog" signed REGEX "^ -- .*>  " LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- .*>  " "" date "${signed}")
    execute_process(COMMAND date -u -d "${date}" +%s OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no time to stamp the packages with: neither git nor packaging/debian/changelog gave one")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
