# Run by CPack on the staged tree, last, before it builds any Linux package
# (the Debian package, the tarball, the RPM): modes as in Debian's packages
# and the programs stripped as dh_strip strips them.

# Modes whatever the umask and the clone's modes: CPack's install makes the
# directories it needs with the umask's mode, and copies keep the source's,
# so every entry is set here, as dh_fixperms does: directories and programs
# 755, every other file 644.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${root}/*")
foreach(entry IN LISTS staged)
  if(IS_SYMLINK "${entry}")
    continue()
  elseif(IS_DIRECTORY "${entry}" OR entry MATCHES "/bin/[^/]+$")
    file(CHMOD "${entry}"
      PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()

# CPack's strip keeps the compiler's notes, which no program needs at run time.
if(CPACK_MORALFIX_STRIP)
  file(GLOB programs "${root}/usr/bin/*" "${root}/bin/*")
  foreach(program IN LISTS programs)
    execute_process(COMMAND "${CPACK_MORALFIX_STRIP}" --remove-section=.comment --remove-section=.note
                            "${program}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${CPACK_MORALFIX_STRIP} could not strip ${program}")
    endif()
  endforeach()
endif()
