# The layers hold: each folder of src/ includes only the layers below it, and the command line
# and the dialogue do not include each other. The faces that programs see (the command line,
# python/src) reach the engine through carter/carter.hpp alone: no other engine header, in their
# own files or in a header of the project that they include.
# Run as cmake -DSOURCE_DIR=<src> -P CheckLayers.cmake.
cmake_minimum_required(VERSION 3.25)
set(forbidden_platform carter input dialogue cli)
set(forbidden_carter platform input dialogue cli)
set(forbidden_input dialogue cli)
set(forbidden_dialogue cli)
set(forbidden_cli dialogue)

set(failures "")
foreach(layer platform carter input dialogue cli)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.hpp ${SOURCE_DIR}/${layer}/*.cpp
       ${SOURCE_DIR}/${layer}/*.in)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      foreach(other ${forbidden_${layer}})
        if(line MATCHES "\"${other}/")
          string(APPEND failures "\n  ${source}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

# The engine headers a face's source reaches: its own includes of carter/..., and those of every
# header of src/ it includes, followed to the end.
function(check_face source)
  set(pending ${source})
  set(seen "")
  while(pending)
    list(POP_FRONT pending file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${file})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][a-z]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header "${line}")
      if(header MATCHES "^carter/" AND NOT header STREQUAL "carter/carter.hpp")
        if(file STREQUAL source)
          string(APPEND failures "\n  ${source}: ${line}")
        else()
          string(APPEND failures "\n  ${source}, through ${file}: ${line}")
        endif()
      elseif(EXISTS ${SOURCE_DIR}/${header})
        list(APPEND pending ${SOURCE_DIR}/${header})
      endif()
    endforeach()
  endwhile()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE faces ${SOURCE_DIR}/cli/*.hpp ${SOURCE_DIR}/cli/*.cpp
     ${SOURCE_DIR}/../python/src/*.hpp ${SOURCE_DIR}/../python/src/*.cpp)
foreach(source ${faces})
  check_face(${source})
endforeach()

if(failures)
  message(FATAL_ERROR "Includes across the layers:${failures}")
endif()
