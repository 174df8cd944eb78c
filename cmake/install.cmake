# Installing moralfix and packing it: the program and its manual page, a
# Debian package, a tarball and an RPM, and on a Windows build a ZIP.
# startup-state is a test tool and stays out of every one of them.
include(GNUInstallDirs)

# Directories the install makes are 755 whatever the umask, as in Debian's
# packages.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Every install carries the program without its debugging information, as
# cmake --install --strip would: a sysop's copy has no use for it, and the
# build tree keeps the program as it was built. llvm-strip cannot take
# sections out of a static glibc program; binutils' strip, which every Debian
# build machine has, can, so installs and packages use it.
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
if(CMAKE_STRIP MATCHES "llvm-strip")
  find_program(MORALFIX_BINUTILS_STRIP strip)
  if(MORALFIX_BINUTILS_STRIP)
    set(CMAKE_STRIP "${MORALFIX_BINUTILS_STRIP}")
  endif()
endif()

set(CPACK_PACKAGE_NAME moralfix)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set the morale of every planet of a Vantorra game to 100")
# Packages carry the program without its debugging information.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # A flat folder a sysop unpacks next to the game: the program, the README,
  # the copyright notice and the manual page as text, all with DOS line ends.
  install(TARGETS moralfix RUNTIME DESTINATION .)
  set(windows_texts ${CMAKE_BINARY_DIR}/windows)
  # The formatters run on the build machine, also when cross-compiling.
  find_program(MANDOC_EXECUTABLE mandoc NO_CMAKE_FIND_ROOT_PATH)
  find_program(GROFF_EXECUTABLE groff NO_CMAKE_FIND_ROOT_PATH)
  set(windows_text_files ${windows_texts}/README.txt ${windows_texts}/COPYRIGHT.txt)
  if(MANDOC_EXECUTABLE OR GROFF_EXECUTABLE)
    list(APPEND windows_text_files ${windows_texts}/moralfix.txt ${windows_texts}/moralfix-files.txt)
  else()
    message(WARNING "Neither mandoc nor groff found: the package goes without the manual pages")
  endif()
  add_custom_command(
    OUTPUT ${windows_text_files}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT_DIR=${windows_texts}
            -DMANDOC=${MANDOC_EXECUTABLE} -DGROFF=${GROFF_EXECUTABLE}
            -P ${CMAKE_SOURCE_DIR}/man/windows_texts.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/COPYRIGHT ${CMAKE_SOURCE_DIR}/man/moralfix.1
            ${CMAKE_SOURCE_DIR}/man/moralfix-files.5
            ${CMAKE_SOURCE_DIR}/man/windows_texts.cmake
    COMMENT "Writing README.txt, COPYRIGHT.txt and the manual pages as text")
  add_custom_target(windows_texts ALL DEPENDS ${windows_text_files})
  install(FILES ${windows_text_files} DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME moralfix-${PROJECT_VERSION}-win64)
  # The files at the ZIP's top, with no folder of their own: unpacked into
  # C:\BBS, the program is C:\BBS\moralfix.exe, as the README calls it.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  # Stamped with the commit's time and written in a fixed order, as the
  # Linux packages are, with its SHA256SUMS beside it.
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_generators.cmake)
  set(CPACK_MORALFIX_SOURCE_DIR ${CMAKE_SOURCE_DIR})
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/repack_archive.cmake
    ${CMAKE_SOURCE_DIR}/packaging/checksums.cmake)
else()
  # The folders the install makes, CMake makes with the umask's cut of the
  # mode above (under umask 077 a game's user could not reach the program):
  # those missing before the install are noted here and given that mode at
  # its end, and no folder that was there already is touched.
  set(install_folders ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_LIBEXECDIR}/moralfix ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_MANDIR}/man5 ${CMAKE_INSTALL_DOCDIR} lib/systemd/system)
  install(CODE "set(moralfix_made_folders)
foreach(folder IN ITEMS ${install_folders})
  if(IS_ABSOLUTE \"\${folder}\")
    set(path \"\$ENV{DESTDIR}\${folder}\")
  else()
    set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${folder}\")
  endif()
  while(NOT EXISTS \"\${path}\" AND NOT path MATCHES \"^/?$\")
    list(APPEND moralfix_made_folders \"\${path}\")
    get_filename_component(path \"\${path}\" DIRECTORY)
  endwhile()
endforeach()")
  install(TARGETS moralfix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES man/moralfix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES man/moralfix-files.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
  # The README and the timer's page, where the manual page says they are
  # (share/doc/moralfix), in every install.
  install(FILES README.md doc/timer.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # What mails a failed run, started by moralfix-failed@.service.
  install(PROGRAMS packaging/systemd/mail-failure DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/moralfix)
  # systemd's template service and timer for a nightly run in a game
  # directory, and the service that mails a failed run, each service naming
  # its program where the install put it.
  install(CODE "set(MORALFIX_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(MORALFIX_LIBEXECDIR \"${CMAKE_INSTALL_LIBEXECDIR}\")
set(MORALFIX_BINARY_DIR \"${CMAKE_BINARY_DIR}\")")
  install(SCRIPT packaging/systemd/install_units.cmake)
  install(CODE "foreach(folder IN LISTS moralfix_made_folders)
  file(CHMOD \"\${folder}\" PERMISSIONS \${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
endforeach()")

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # A cross build's package is for the machine its toolchain file names
  # (arm64, armhf), not for the one that builds it.
  if(MORALFIX_DEBIAN_ARCHITECTURE)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${MORALFIX_DEBIAN_ARCHITECTURE})
  endif()
  # A sysop's maintenance tool, not a game: Debian's section games is for
  # programs in /usr/games, which is on neither root's nor cron's PATH.
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(MORALFIX_PACKAGE_MAINTAINER "moralfix developers <moralfix@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MORALFIX_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "moralfix is the Vantorra Moral Fixer Program, the maintenance utility of
the Vantorra door game, as a native program: run in the game's directory,
it sets the morale of every planet in PLANETS.VT to 100, after converting
old user and planet files and reading the game's settings and star map,
as the DOS program did.")
  # What systemd is told at install, removal and purge (packaging/debian).
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/debian/postinst
    ${CMAKE_SOURCE_DIR}/packaging/debian/prerm ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # Depends as dpkg-shlibdeps computes it from the program's libraries.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Debian keeps its manual pages compressed; the page is compressed in the
  # staged tree only, so that an install from source leaves it readable.
  # The changelog, the copyright file, the README and lintian's overrides go
  # into the package only; then every Linux package gets Debian's modes and
  # the strip that dh_strip does.
  set(CPACK_MORALFIX_STRIP "${CMAKE_STRIP}")
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/man/compress_for_package.cmake
    ${CMAKE_SOURCE_DIR}/packaging/debian/add_to_package.cmake ${CMAKE_SOURCE_DIR}/packaging/finish_package.cmake)
  include(cmake/linux_packages.cmake)
endif()

include(CPack)

if(BUILD_TESTING)
  add_subdirectory(tests/package)
endif()
