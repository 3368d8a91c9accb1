# Refuses an include that could climb past the layers' include folders: in
# the layers' folders a header of ours is named by its bare name, found only
# in the folders the layer sees, and no include holds "..". A quoted name
# with a folder in it ("../selection/selection.h") would be found relative
# to the file including it, whatever layer it stands in.
#
#   cmake -DROOT=<sources> -DFOLDERS=<folder;...> [-DSTAMP=<file>] -P include_wall.cmake

set(refused "")
foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.rc"
       "${ROOT}/${folder}/*.rc2")
  foreach(path IN LISTS files)
    file(STRINGS "${path}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "include[ \t]*([\"<])([^\">]*)" included "${line}")
      set(quote "${CMAKE_MATCH_1}")
      set(header "${CMAKE_MATCH_2}")
      if((quote STREQUAL "\"" AND header MATCHES "[/\\]") OR header MATCHES "\\.\\.")
        file(RELATIVE_PATH name "${ROOT}" "${path}")
        list(APPEND refused "${name}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(refused)
  list(JOIN refused "\n  " shown)
  message(FATAL_ERROR "includes that name a folder, which the layers' wall does not hold:\n  ${shown}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
