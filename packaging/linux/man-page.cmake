# Makes one gzipped manual page from a program's --help with help2man: the program's own help, the
# help of each of its commands (COMMANDS), and the hand-written sections of INCLUDE.
#   cmake -DHELP2MAN=... -DPROGRAM=... -DNAME_LINE=... -DCOMMANDS=a;b -DINCLUDE=... -DOUTPUT=x.1.gz -P man-page.cmake
foreach(variable HELP2MAN PROGRAM NAME_LINE INCLUDE OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "man-page.cmake: ${variable} is not set")
  endif()
endforeach()
get_filename_component(program_name "${PROGRAM}" NAME)

# The commands' help as preformatted text: roff reads a backslash as an escape and a leading
# dot or quote as a request, so those are escaped; "-" is an ASCII hyphen, as typed.
file(READ "${INCLUDE}" sections)
string(APPEND sections "\n[COMMANDS]\n")
foreach(command IN LISTS COMMANDS)
  execute_process(COMMAND "${PROGRAM}" ${command} --help
    OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program_name} ${command} --help failed (${status})")
  endif()
  string(REPLACE "\\" "\\e" help "${help}")
  string(REPLACE "-" "\\-" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND sections ".SS \"${program_name} ${command}\"\n.nf\n${help}.fi\n")
endforeach()
set(include_file "${OUTPUT}.h2m")
file(WRITE "${include_file}" "${sections}")

string(REGEX REPLACE "\\.gz$" "" page "${OUTPUT}")
execute_process(
  COMMAND "${HELP2MAN}" --no-info --locale=C.UTF-8 --section=1 "--name=${NAME_LINE}" "--include=${include_file}"
          "--output=${page}" "${PROGRAM}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${program_name} (${status})")
endif()
# -n: no name or time stamp inside, so the same page gives the same bytes.
execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${page}")
endif()
