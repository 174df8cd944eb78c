# Run by CPack after it has built a package (before the checksums). CPack
# writes an archive's members in the order the staging folder lists them,
# which differs from one file system to another, with the builder's owner,
# and the three members of a Debian package with the builder's umask.
# Written again here, the tarball's and the ZIP's members in the order of
# their names, owned by root, with the modes of packaging/modes.cmake,
# every time that of SOURCE_DATE_EPOCH, and compressed without a time
# stamp, and the Debian package's members 644 as dpkg-deb writes them, each
# package is the same from every build of the same sources.
# (string(TIMESTAMP) gives SOURCE_DATE_EPOCH's time where it is set.)
include("${CMAKE_CURRENT_LIST_DIR}/modes.cmake")
string(TIMESTAMP stamp "%Y-%m-%d %H:%M:%S UTC" UTC)

# deb_member_modes(PACKAGE): the mode of each member in the ar headers of
# PACKAGE set to 100644 in place. Each header is 60 bytes: the name (16),
# the time (12), owner and group (6 each), the mode in octal (8), the size
# (10) and a closing pair; a member's data is padded to an even size.
function(deb_member_modes package)
  file(SIZE "${package}" total)
  set(at 8)
  while(at LESS total)
    file(READ "${package}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar header at byte ${at}")
    endif()
    math(EXPR mode_at "${at} + 40")
    execute_process(COMMAND printf "%-8s" 100644
      COMMAND dd "of=${package}" bs=1 seek=${mode_at} conv=notrunc status=none
      RESULTS_VARIABLE statuses)
    if(NOT statuses MATCHES "^0;0$")
      message(FATAL_ERROR "could not set the mode of a member of ${package} (${statuses})")
    endif()
    math(EXPR at "${at} + 60 + ${size} + ${size} % 2")
  endwhile()
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    deb_member_modes("${package}")
    continue()
  endif()
  set(work "${package}.repack")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  if(package MATCHES "\\.tar\\.gz$")
    set(unpack tar -xpzf "${package}" -C "${work}")
  elseif(package MATCHES "\\.zip$")
    set(unpack "${CMAKE_COMMAND}" -E chdir "${work}" "${CMAKE_COMMAND}" -E tar xf "${package}")
  else()
    continue()
  endif()
  execute_process(COMMAND ${unpack} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not unpack ${package} to write it again")
  endif()
  set_package_modes("${work}")
  file(GLOB_RECURSE members LIST_DIRECTORIES true RELATIVE "${work}" "${work}/*")
  list(SORT members)
  file(GLOB tops RELATIVE "${work}" "${work}/*")
  if(package MATCHES "\\.tar\\.gz$")
    execute_process(
      COMMAND tar --sort=name --format=gnu --owner=root:0 --group=root:0 "--mtime=${stamp}" -C "${work}" -cf - ${tops}
      COMMAND gzip -9n
      OUTPUT_FILE "${package}" RESULTS_VARIABLE statuses)
  else()
    # zip -X writes no extra fields (owners, access times), only the time
    # of each member, a local time: the same everywhere in UTC. Members are
    # named one by one, in order; their folders come from their names.
    find_program(MORALFIX_ZIP zip)
    if(NOT MORALFIX_ZIP)
      message(WARNING "zip is not installed: ${package} stays as CPack wrote it, "
                      "with the times and order of this build")
      file(REMOVE_RECURSE "${work}")
      continue()
    endif()
    set(ENV{TZ} UTC0)
    set(files)
    foreach(member IN LISTS members)
      if(NOT IS_DIRECTORY "${work}/${member}")
        list(APPEND files "${member}")
      endif()
    endforeach()
    execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" -- ${files} WORKING_DIRECTORY "${work}")
    file(REMOVE "${package}")
    execute_process(COMMAND "${MORALFIX_ZIP}" -q -X -D "${package}" -- ${files}
      WORKING_DIRECTORY "${work}" RESULTS_VARIABLE statuses)
  endif()
  if(NOT statuses MATCHES "^0(;0)*$")
    message(FATAL_ERROR "could not write ${package} again (${statuses})")
  endif()
  file(REMOVE_RECURSE "${work}")
endforeach()
