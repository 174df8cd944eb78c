# Run by CPack on the staged tree, last, before it builds any Linux package
# (the Debian package, the tarball, the RPM): modes as in Debian's packages
# and the programs stripped as dh_strip strips them.

# Modes whatever the umask and the clone's modes, the staged tree's own
# folder too (the tarball's top folder).
include("${CMAKE_CURRENT_LIST_DIR}/modes.cmake")
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set_package_modes("${root}")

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
