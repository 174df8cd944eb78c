# set_package_modes(ROOT): every entry under ROOT, and ROOT itself, gets
# the mode of Debian's packages, as dh_fixperms gives it: folders and
# programs (in a bin/ or libexec/ folder, or a Windows .exe) 755, every
# other file 644. The umask of whoever builds, and the modes of the clone,
# never reach a package: CPack makes the folders it needs with the umask's
# mode, copies keep their source's, and an archive unpacked to be written
# again gets the umask's.
function(set_package_modes root)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${root}/*")
  foreach(entry IN LISTS root entries)
    if(IS_SYMLINK "${entry}")
      continue()
    elseif(IS_DIRECTORY "${entry}" OR entry MATCHES "/(bin|libexec/[^/]+)/[^/]+$|\\.exe$")
      file(CHMOD "${entry}"
        PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
  endforeach()
endfunction()
