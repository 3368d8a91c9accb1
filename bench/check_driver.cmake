# Generates small corpora, runs the benchmark driver over each and checks the
# pages it wrote: as many as the generator counted, and for the dense corpus
# the same files with the same bytes as the floor program writes.

function(run_checked output_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}): ${errors}")
  endif()
  string(STRIP "${output}" output)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# Runs the driver over every source in folder and checks its counts. Pages
# may fail only where allowed: long lines give names too long for a path.
function(check_run folder generated failed)
  file(GLOB names RELATIVE ${folder} ${folder}/*.c ${folder}/*.cpp)
  list(SORT names)
  run_checked(counts ${DRIVER} ${folder} ${names})
  string(REGEX REPLACE "^pages ([0-9]+)$" "\\1" expected "${generated}")
  if(NOT counts MATCHES "^pages ${expected} failed ${failed} not-scanned 0 found 1$")
    message(FATAL_ERROR "${folder}: the generator counted ${expected} pages, the run gave: ${counts}")
  endif()
  message(STATUS "${folder}: ${counts}")
endfunction()

file(REMOVE_RECURSE ${WORK})
foreach(kind sparse-lf sparse-crlf dense long floor)
  file(MAKE_DIRECTORY ${WORK}/${kind})
endforeach()

run_checked(generated ${CORPUS} sparse ${WORK}/sparse-lf 4 4 lf)
check_run(${WORK}/sparse-lf "${generated}" 0)
run_checked(generated ${CORPUS} sparse ${WORK}/sparse-crlf 4 4 crlf)
check_run(${WORK}/sparse-crlf "${generated}" 0)
run_checked(generated ${CORPUS} long ${WORK}/long 2 2)
check_run(${WORK}/long "${generated}" "[0-9]+")

run_checked(generated ${CORPUS} dense ${WORK}/dense 2)
check_run(${WORK}/dense "${generated}" 0)
run_checked(floor ${FLOOR} ${WORK}/floor 2)

# diff -r also tells a page that only one side wrote; the floor writes pages
# only, the run its index too.
execute_process(COMMAND diff -r -q -x index.htm ${WORK}/dense/Brindlewright ${WORK}/floor
                RESULT_VARIABLE differs OUTPUT_VARIABLE differences)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "the run and the floor wrote different pages:\n${differences}")
endif()
file(GLOB pages ${WORK}/floor/*)
list(LENGTH pages count)
message(STATUS "dense: ${count} pages equal to the floor's")
file(REMOVE_RECURSE ${WORK})
