# Run by CPack on the staged tree before it builds the tarball. The install
# was staged for /usr/local, so that the services name the programs there;
# its folders (bin, libexec, lib, share) become the tarball's own, beside
# the README, the copyright notice and INSTALL, which says where each goes.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(staged "${root}/usr/local")
if(NOT IS_DIRECTORY "${staged}")
  message(FATAL_ERROR "the install was not staged under ${staged}")
endif()
file(GLOB entries RELATIVE "${staged}" "${staged}/*")
foreach(entry IN LISTS entries)
  file(RENAME "${staged}/${entry}" "${root}/${entry}")
endforeach()
file(REMOVE_RECURSE "${root}/usr")

file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/../../README.md" "${root}/README.md")
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/../COPYRIGHT" "${root}/COPYRIGHT")
set(PACKAGE "${CPACK_PACKAGE_FILE_NAME}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/INSTALL" "${root}/INSTALL" @ONLY)
