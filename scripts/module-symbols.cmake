# Writes the dynamic list of a program that loads the program's own libraries (the
# browser's, the media library): every symbol those libraries name, whether they take it
# from the program or define it too (inline functions and variables, template members,
# type information). The program exports those of them it defines, so that each has one
# copy in the process, the program's, as a full export gave; it keeps the rest of its
# symbols to itself, which spares the loader and the memory a table of every function.
#
#   cmake -DNM=<nm> -DOUTPUT=<list> -DLIBRARIES=<a.so>,<b.so> -P module-symbols.cmake
if(NOT NM OR NOT OUTPUT OR NOT LIBRARIES)
  message(FATAL_ERROR "NM, OUTPUT and LIBRARIES are required")
endif()

string(REPLACE "," ";" libraries "${LIBRARIES}")
set(names)
foreach(library IN LISTS libraries)
  execute_process(COMMAND "${NM}" -D -P "${library}" RESULT_VARIABLE result OUTPUT_VARIABLE table
                  ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} -D ${library} failed:\n${errors}")
  endif()
  string(REPLACE "\n" ";" lines "${table}")
  foreach(line IN LISTS lines)
    # "name type [value size]"; an undefined reference's name carries "@version".
    if(line MATCHES "^([^ @]+)")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
if(NOT names)
  message(FATAL_ERROR "no symbols read from ${LIBRARIES}")
endif()

set(text "{\n")
foreach(name IN LISTS names)
  string(APPEND text "  ${name};\n")
endforeach()
string(APPEND text "};\n")
# Rewritten only when it changes, so that rebuilding a library relinks its hosts only when
# what they must export changed.
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
