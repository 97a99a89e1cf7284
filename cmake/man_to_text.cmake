# Renders a manual page as plain text with Windows line ends, for readers without man:
#   cmake -DGROFF=... -DPAGE=man/tallyday.1 -DOUTPUT=tallyday.txt -P cmake/man_to_text.cmake
# -P-c -P-b -P-u: no escape sequences and no overstriking, only the characters.
execute_process(
  COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u ${PAGE}
  OUTPUT_VARIABLE text
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE} (${status}): ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
