# Run by CPack on the staged tree before it builds the Debian package: adds
# the files Debian asks of every package (the changelog, the copyright file)
# and lintian's overrides, none of which belongs to an install from source,
# and compresses the documentation folder's texts, the README and the
# timer's page that the install put there, as Debian's tools do.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(doc "${root}/usr/share/doc/${CPACK_PACKAGE_NAME}")
set(overrides "${root}/usr/share/lintian/overrides")

# The changelog's latest entry names the version being packed, as a Debian
# package built from it would take it.
file(READ "${CMAKE_CURRENT_LIST_DIR}/changelog" changelog LIMIT 200)
if(NOT changelog MATCHES "^${CPACK_PACKAGE_NAME} \\(([^)]+)\\)")
  message(FATAL_ERROR "packaging/debian/changelog does not begin with an entry of ${CPACK_PACKAGE_NAME}")
elseif(NOT CMAKE_MATCH_1 STREQUAL CPACK_PACKAGE_VERSION)
  message(FATAL_ERROR "the latest entry of packaging/debian/changelog is for version ${CMAKE_MATCH_1}: "
                      "add one for ${CPACK_PACKAGE_VERSION}, the version being packed")
endif()

file(MAKE_DIRECTORY "${doc}" "${overrides}")
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/changelog" "${doc}/changelog")
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/copyright" "${doc}/copyright")
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/lintian-overrides" "${overrides}/${CPACK_PACKAGE_NAME}")
# Compressed as Debian's tools do it (gzip -9n), so that the package does not
# change with the time it was built.
foreach(text IN ITEMS changelog README.md timer.md)
  execute_process(COMMAND gzip -9n "${doc}/${text}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${doc}/${text}")
  endif()
endforeach()
