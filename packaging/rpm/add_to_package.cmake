# Run by CPack on the staged tree before it builds the RPM: the README and
# the copyright notice (the package's %license) in its documentation folder.
set(doc "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/../../README.md" "${doc}/README.md")
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/../COPYRIGHT" "${doc}/COPYRIGHT")
