# Run by cmake --install, and so by CPack for the Debian package: installs
# moralfix@.service and moralfix@.timer in the prefix's lib/systemd/system
# (/usr/lib/systemd/system in the package, /usr/local/lib/systemd/system
# from source, both where systemd looks), the service naming the program
# where this install puts it. The service here names the package's,
# /usr/bin/moralfix. MORALFIX_BINDIR and MORALFIX_BINARY_DIR are set by the
# install rule before it.
if(IS_ABSOLUTE "${MORALFIX_BINDIR}")
  set(program "${MORALFIX_BINDIR}/moralfix")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${MORALFIX_BINDIR}/moralfix")
endif()

# In a unit's command line % begins a specifier and $ a variable; a path
# with a space, a quote or a backslash is quoted, with C's escapes.
string(REPLACE "%" "%%" command "${program}")
string(REPLACE "$" "$$" command "${command}")
if(command MATCHES "[^-A-Za-z0-9/._+%$]")
  string(REPLACE "\\" "\\\\" command "${command}")
  string(REPLACE "\"" "\\\"" command "${command}")
  set(command "\"${command}\"")
endif()

set(packaged "${CMAKE_CURRENT_LIST_DIR}/moralfix@.service")
file(READ "${packaged}" service)
set(line "\nExecStart=/usr/bin/moralfix\n")
string(FIND "${service}" "${line}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${packaged} has no line ExecStart=/usr/bin/moralfix to set the program's path in")
endif()
string(REPLACE "${line}" "\nExecStart=${command}\n" service "${service}")
set(generated "${MORALFIX_BINARY_DIR}/systemd/moralfix@.service")
file(WRITE "${generated}" "${service}")

# (file(INSTALL) would give them the modes of their sources, the generated
# service's from the umask.)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" TYPE FILE
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  FILES "${generated}" "${CMAKE_CURRENT_LIST_DIR}/moralfix@.timer")
