# Run by CPack after it has built a Linux package: SHA256SUMS beside it gets
# the package's line, in sha256sum's form, so that `sha256sum -c SHA256SUMS`
# checks every package built into that folder. A package built again
# replaces its line.
# CPACK_PACKAGE_FILES names the package where CPack built it, before it is
# copied to CPACK_PACKAGE_DIRECTORY; the two are the same file.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME)
  set(sums "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS")
  set(kept)
  if(EXISTS "${sums}")
    file(STRINGS "${sums}" lines)
    foreach(line IN LISTS lines)
      string(SUBSTRING "${line}" 66 -1 listed)
      if(NOT listed STREQUAL name)
        string(APPEND kept "${line}\n")
      endif()
    endforeach()
  endif()
  file(SHA256 "${package}" hash)
  file(WRITE "${sums}" "${kept}${hash}  ${name}\n")
endforeach()
