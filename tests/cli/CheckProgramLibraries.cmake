# The program loads PROJ only through its PROJ module, when a run needs another datum or KML:
# neither the program nor any library it needs at start is PROJ, while the module needs it.
# Run as cmake -DPROGRAM=<carter> -DMODULE=<carter-proj.so> -P CheckProgramLibraries.cmake.
cmake_minimum_required(VERSION 3.25)
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${PROGRAM}
  RESOLVED_DEPENDENCIES_VAR programLibraries
  UNRESOLVED_DEPENDENCIES_VAR programUnresolved)
file(GET_RUNTIME_DEPENDENCIES
  MODULES ${MODULE}
  RESOLVED_DEPENDENCIES_VAR moduleLibraries
  UNRESOLVED_DEPENDENCIES_VAR moduleUnresolved)
set(proj "/libproj\\.so[^/]*$")
list(FILTER programLibraries INCLUDE REGEX "${proj}")
list(FILTER moduleLibraries INCLUDE REGEX "${proj}")
if(programLibraries OR programUnresolved)
  message(FATAL_ERROR "${PROGRAM} loads at start: ${programLibraries} ${programUnresolved}")
endif()
if(NOT moduleLibraries)
  message(FATAL_ERROR "${MODULE} does not need PROJ")
endif()
