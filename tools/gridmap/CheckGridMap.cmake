# Draws the map afresh and compares it with the one in docs/: run by ctest as gridmap_up_to_date.
execute_process(COMMAND ${GRIDMAP} ${ACTUAL} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "carter_gridmap failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED} ${ACTUAL}
  RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "docs/grid.svg is not the map of the grid; "
    "run `cmake --build <build dir> --target gridmap` and keep the new docs/grid.svg")
endif()
