# Writes the texts of the Windows package, with DOS line ends: README.txt
# from README.md, COPYRIGHT.txt, and moralfix.txt and moralfix-files.txt,
# the manual pages as plain text, when a formatter (mandoc or groff) was
# found.
#   cmake -DSOURCE_DIR=dir -DOUTPUT_DIR=dir [-DMANDOC=path] [-DGROFF=path] -P windows_texts.cmake

function(write_dos_text path text)
  string(REGEX REPLACE "\r?\n" "\r\n" text "${text}")
  file(WRITE "${path}" "${text}")
endfunction()

file(READ "${SOURCE_DIR}/README.md" readme)
write_dos_text("${OUTPUT_DIR}/README.txt" "${readme}")
file(READ "${SOURCE_DIR}/packaging/COPYRIGHT" copyright)
write_dos_text("${OUTPUT_DIR}/COPYRIGHT.txt" "${copyright}")

if(MANDOC)
  set(render "${MANDOC}" -T ascii)
elseif(GROFF)
  # -c: bold and underline as overstrikes, as mandoc writes them.
  set(render "${GROFF}" -man -T ascii -P -c)
else()
  return()
endif()
# An overstruck character is a character, a backspace and the character to
# show (after itself for bold, after an underscore for underline).
string(ASCII 8 backspace)
foreach(page IN ITEMS moralfix.1 moralfix-files.5)
  execute_process(COMMAND ${render} "${SOURCE_DIR}/man/${page}"
    OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not render the manual page ${page}: ${errors}")
  endif()
  string(REGEX REPLACE ".${backspace}" "" text "${text}")
  string(REGEX REPLACE "\\.[1-9]$" ".txt" name "${page}")
  write_dos_text("${OUTPUT_DIR}/${name}" "${text}")
endforeach()
