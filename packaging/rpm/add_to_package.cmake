# Run by CPack on the staged tree before it builds the RPM: the copyright
# notice (the package's %license) in its documentation folder, beside the
# README and the timer's page that the install put there.
set(doc "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/doc/${CPACK_PACKAGE_NAME}")
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/../COPYRIGHT" "${doc}/COPYRIGHT")
