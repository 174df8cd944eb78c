# The tarball and the RPM of a Linux build, beside its Debian package (from
# cmake/install.cmake). cmake/package_generators.cmake sets, for each of
# CPack's generators, what differs between the three.

# Architectures by the names each kind of package goes by: the RPM by rpm's
# own, the tarball by uname -m's, but for 32-bit ARM, where uname -m names
# the processor (armv7l, armv8l) and armhf, Raspberry Pi OS's and Debian's
# name, says which programs run. A cross build's are those of the machine
# that its toolchain file names.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(MORALFIX_TARBALL_ARCHITECTURE x86_64)
  set(MORALFIX_RPM_ARCHITECTURE x86_64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(MORALFIX_TARBALL_ARCHITECTURE aarch64)
  set(MORALFIX_RPM_ARCHITECTURE aarch64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
  # The armhf toolchain builds for ARMv7 with hardware floating point.
  set(MORALFIX_TARBALL_ARCHITECTURE armhf)
  set(MORALFIX_RPM_ARCHITECTURE armv7hl)
else()
  set(MORALFIX_TARBALL_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
  set(MORALFIX_RPM_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
endif()

set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_generators.cmake)
set(CPACK_MORALFIX_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_MORALFIX_TARBALL_NAME moralfix-${PROJECT_VERSION}-linux-${MORALFIX_TARBALL_ARCHITECTURE})
# The tarball is written again in a fixed order, then every package built
# goes into SHA256SUMS beside it.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/repack_archive.cmake
  ${CMAKE_SOURCE_DIR}/packaging/checksums.cmake)

# moralfix-VERSION-1.ARCH.rpm, for /usr and nowhere else: the service names
# /usr/bin/moralfix.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${MORALFIX_RPM_ARCHITECTURE})
# What systemd is told at install, erase and upgrade (packaging/rpm).
set(CPACK_RPM_POST_INSTALL_SCRIPT_FILE ${CMAKE_SOURCE_DIR}/packaging/rpm/post.sh)
set(CPACK_RPM_PRE_UNINSTALL_SCRIPT_FILE ${CMAKE_SOURCE_DIR}/packaging/rpm/preun.sh)
set(CPACK_RPM_POST_UNINSTALL_SCRIPT_FILE ${CMAKE_SOURCE_DIR}/packaging/rpm/postun.sh)
# (CPack makes every package relocatable unless told otherwise.)
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_SUMMARY "Set the morale of every planet of a Vantorra game to 100")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_VENDOR "moralfix developers")
set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
set(MORALFIX_PACKAGE_URL "https://example.org/moralfix" CACHE STRING "URL field of the RPM: where moralfix is published")
set(CPACK_RPM_PACKAGE_URL "${MORALFIX_PACKAGE_URL}")
# No licence has been chosen, and none is granted: the copyright notice, the
# package's %license, says so.
set(CPACK_RPM_PACKAGE_LICENSE none)
set(CPACK_RPM_USER_FILELIST "%license /usr/share/doc/moralfix/COPYRIGHT" "%doc /usr/share/doc/moralfix/README.md"
  "%doc /usr/share/doc/moralfix/timer.md")
# The package owns its files and its documentation folder, and none of the
# folders that the system's own packages (filesystem, systemd, man) own.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/lib/systemd /usr/lib/systemd/system /usr/libexec
  /usr/share/man /usr/share/man/man1 /usr/share/man/man5)
# No /usr/lib/.build-id links: they lead a debugger from the program to its
# debugging information, which no package carries (the program is
# stripped), so they would only be files of the package's in a folder of
# the system's, with nothing behind them.
# The Packager tag is rpm's packager macro (CPack has no setting of its own).
# The build time is SOURCE_DATE_EPOCH's (packaging/source_date_epoch.cmake),
# every file's time no later than it, and the build host a fixed name, as
# Fedora's reproducible builds set them: the same RPM from any machine.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define _build_id_links none
%define packager ${MORALFIX_PACKAGE_MAINTAINER}
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1")
