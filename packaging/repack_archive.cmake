# Run by CPack after it has built the tarball or the ZIP (before their
# checksums): CPack writes an archive's members in the order the staging
# folder lists them, which differs from one file system to another, and
# with the builder's owner. Written again here, members in the order of
# their names, owned by root, every time that of SOURCE_DATE_EPOCH, and
# compressed without a time stamp, the archive is the same from every build
# of the same sources.
# (string(TIMESTAMP) gives SOURCE_DATE_EPOCH's time where it is set.)
string(TIMESTAMP stamp "%Y-%m-%d %H:%M:%S UTC" UTC)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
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
  file(GLOB_RECURSE members LIST_DIRECTORIES true RELATIVE "${work}" "${work}/*")
  list(SORT members)
  file(GLOB tops RELATIVE "${work}" "${work}/*")
  if(package MATCHES "\\.tar\\.gz$")
    execute_process(
      COMMAND tar --sort=name --format=gnu --owner=root:0 --group=root:0 "--mtime=${stamp}" -C "${work}" -cf - ${tops}
      COMMAND gzip -9n
      OUTPUT_FILE "${package}" RESULT_VARIABLE statuses)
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
      WORKING_DIRECTORY "${work}" RESULT_VARIABLE statuses)
  endif()
  if(NOT statuses MATCHES "^0(;0)*$")
    message(FATAL_ERROR "could not write ${package} again (${statuses})")
  endif()
  file(REMOVE_RECURSE "${work}")
endforeach()
