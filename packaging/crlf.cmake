# cmake -DINPUT=FILE -DOUTPUT=FILE [-DGROFF=PROGRAM] -P crlf.cmake: copies a text file with CR LF
# line ends, the ones that every Windows editor shows as lines. With GROFF, the input is a manual
# page and the copy is its text as groff lays it out for 80 columns in UTF-8, with no bold or
# underline and no hyphenation.
if(GROFF)
  execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou -rHY=0 -rLL=78n ${INPUT}
                  OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
else()
  file(READ "${INPUT}" text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
