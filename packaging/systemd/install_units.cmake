# Run by cmake --install, and so by CPack for every Linux package: installs
# moralfix@.service, moralfix@.timer and moralfix-failed@.service in the
# prefix's lib/systemd/system (/usr/lib/systemd/system in the packages,
# /usr/local/lib/systemd/system from source, both where systemd looks),
# each service naming its program where this install puts it. The services
# here name the packages' /usr/bin/moralfix and
# /usr/libexec/moralfix/mail-failure. MORALFIX_BINDIR, MORALFIX_LIBEXECDIR
# and MORALFIX_BINARY_DIR are set by the install rule before it.

# installed_path(VARIABLE DIR NAME): DIR/NAME under the prefix, where DIR is
# relative.
function(installed_path variable dir name)
  if(IS_ABSOLUTE "${dir}")
    set(${variable} "${dir}/${name}" PARENT_SCOPE)
  else()
    set(${variable} "${CMAKE_INSTALL_PREFIX}/${dir}/${name}" PARENT_SCOPE)
  endif()
endfunction()

# with_program(UNIT PACKAGED PROGRAM): the unit, from this folder, written
# to the build tree with its ExecStart= line's PACKAGED path made PROGRAM;
# its path in generated_unit. In a unit's command line % begins a specifier
# and $ a variable; a path with a space, a quote or a backslash is quoted,
# with C's escapes.
function(with_program unit packaged program)
  string(REPLACE "%" "%%" command "${program}")
  string(REPLACE "$" "$$" command "${command}")
  if(command MATCHES "[^-A-Za-z0-9/._+%$]")
    string(REPLACE "\\" "\\\\" command "${command}")
    string(REPLACE "\"" "\\\"" command "${command}")
    set(command "\"${command}\"")
  endif()
  set(source "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${unit}")
  file(READ "${source}" text)
  string(REGEX MATCH "\nExecStart=${packaged}( [^\n]*)?\n" line "${text}")
  if(NOT line)
    message(FATAL_ERROR "${source} has no line ExecStart=${packaged} to set the program's path in")
  endif()
  string(REPLACE "\nExecStart=${packaged}" "\nExecStart=${command}" new_line "${line}")
  string(REPLACE "${line}" "${new_line}" text "${text}")
  set(generated "${MORALFIX_BINARY_DIR}/systemd/${unit}")
  file(WRITE "${generated}" "${text}")
  set(generated_unit "${generated}" PARENT_SCOPE)
endfunction()

installed_path(program "${MORALFIX_BINDIR}" moralfix)
with_program(moralfix@.service /usr/bin/moralfix "${program}")
set(service "${generated_unit}")
installed_path(program "${MORALFIX_LIBEXECDIR}" moralfix/mail-failure)
with_program(moralfix-failed@.service /usr/libexec/moralfix/mail-failure "${program}")
set(failure_service "${generated_unit}")

# (file(INSTALL) would give them the modes of their sources, the generated
# ones' from the umask.)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" TYPE FILE
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  FILES "${service}" "${CMAKE_CURRENT_LIST_DIR}/moralfix@.timer" "${failure_service}")
