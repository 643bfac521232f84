# Run by `cmake --install`: makes one desktop entry from its template, with Exec naming the
# command as installed under the prefix, and installs it into share/applications.
# Set before including: TEMPLATE, MADE (where to write it), COMMAND (the file under BINDIR),
# BINDIR and DATADIR (relative to the prefix).

# The Exec value of a desktop entry is first read as a string (where a backslash is written
# \\ and a line break \n), and then split into arguments, where an argument holding a blank or
# another reserved character goes in double quotes, inside which " ` $ and \ take a backslash
# before them; a percent sign is written %%. The command is always quoted as one argument.
function(desktop_exec_argument text out)
  set(v "${text}")
  string(REPLACE "\\" "\\\\" v "${v}")
  string(REPLACE "\"" "\\\"" v "${v}")
  string(REPLACE "`" "\\`" v "${v}")
  string(REPLACE "$" "\\$" v "${v}")
  string(REPLACE "\\" "\\\\" v "${v}")
  string(REPLACE "\n" "\\n" v "${v}")
  string(REPLACE "\t" "\\t" v "${v}")
  string(REPLACE "\r" "\\r" v "${v}")
  string(REPLACE "%" "%%" v "${v}")
  set(${out} "\"${v}\"" PARENT_SCOPE)
endfunction()

get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
desktop_exec_argument("${prefix}/${BINDIR}/${COMMAND}" EXEC)
configure_file("${TEMPLATE}" "${MADE}" @ONLY)
file(INSTALL DESTINATION "${prefix}/${DATADIR}/applications" TYPE FILE FILES "${MADE}")
