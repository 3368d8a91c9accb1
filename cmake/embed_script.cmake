# Writes a page's script (a .js file of index/scripts/) into a C++ header as
# one string constant, for the index module that writes the page:
#
#   cmake -DSCRIPT=<file.js> -DNAME=<constant> -DOUTPUT=<header> -P embed_script.cmake
#
# The file's opening comment, up to its first empty line, stays out of the
# page. A line "// shared: NAME.js" takes the lines of that file of the same
# folder (its own opening comment left out) at the line's indentation, so
# that what the boxes' scripts share is written once. Line ends are LF, as
# on any checkout.

function(read_script path out)
  file(READ "${path}" text)
  string(REPLACE "\r" "" text "${text}")
  string(REGEX REPLACE "^(//[^\n]*\n)+\n" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

read_script("${SCRIPT}" text)
get_filename_component(folder "${SCRIPT}" DIRECTORY)
get_filename_component(name "${SCRIPT}" NAME)
string(REGEX MATCHALL "\n *// shared: [a-z_]+\\.js" directives "\n${text}")
foreach(directive IN LISTS directives)
  string(REGEX MATCH "^\n( *)// shared: ([a-z_]+\\.js)$" matched "${directive}")
  set(indent "${CMAKE_MATCH_1}")
  read_script("${folder}/${CMAKE_MATCH_2}" piece)
  string(REGEX REPLACE "([^\n]+)" "${indent}\\1" piece "${piece}")
  string(REPLACE "${directive}\n" "\n${piece}" text "\n${text}")
  string(SUBSTRING "${text}" 1 -1 text)
endforeach()

string(FIND "${text}" ")js\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} holds )js\", which would end its string")
endif()
get_filename_component(header "${OUTPUT}" NAME)
string(TOUPPER "INDEX_${header}" guard)
string(REPLACE "." "_" guard "${guard}")
file(WRITE "${OUTPUT}.new"
  "// Made from index/scripts/${name} by cmake/embed_script.cmake: edit that file.\n"
  "#ifndef ${guard}\n#define ${guard}\n\n"
  "inline constexpr char ${NAME}[] = R\"js(${text})js\";\n\n#endif\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
