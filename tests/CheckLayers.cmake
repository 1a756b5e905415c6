# The layers hold: each folder of src/ includes only the layers below it, and the command line
# and the dialogue do not include each other. Run as cmake -DSOURCE_DIR=<src> -P CheckLayers.cmake.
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

if(failures)
  message(FATAL_ERROR "Includes across the layers:${failures}")
endif()
