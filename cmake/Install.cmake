# Install and package: the program, its manual page, bash completion and the sample record files
# (component program, Debian package carter); the engine library with its headers and a CMake package for
# find_package(carter) (component development, Debian package libcarter-dev); and the settings
# for `cpack -G DEB`.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CARTER_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/carter)

# The program.
install(TARGETS carter RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# Its PROJ module, which it opens for datums other than NAD27 and for KML; a module is no program,
# so it is not executable.
if(TARGET carter_proj)
  install(TARGETS carter_proj
    LIBRARY DESTINATION ${CARTER_PROJ_MODULE_DIR}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    COMPONENT program)
endif()

# The manual page, compressed as Debian wants it when gzip is at hand (man reads both).
find_program(CARTER_GZIP gzip)
if(CARTER_GZIP)
  set(manPage ${PROJECT_BINARY_DIR}/man/carter.1.gz)
  add_custom_command(
    OUTPUT ${manPage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    # -n: no name or time stamp in the archive, so that the same page gives the same bytes.
    COMMAND ${CARTER_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/docs/carter.1 > ${manPage}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/carter.1
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(carter_manpage ALL DEPENDS ${manPage})
else()
  set(manPage ${PROJECT_SOURCE_DIR}/docs/carter.1)
endif()
install(FILES ${manPage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)

# The sample record files of the README and the manual page, one for each direction.
install(FILES
  ${PROJECT_SOURCE_DIR}/examples/wells-carter.txt
  ${PROJECT_SOURCE_DIR}/examples/wells-latlong.txt
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/carter/examples
  COMPONENT program)

# The bash completion of the commands (carter to-latlong, carter to-carter); bash-completion loads
# it on demand from share/bash-completion/completions/<command>.
install(FILES ${PROJECT_SOURCE_DIR}/completion/carter
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  COMPONENT program)

# The engine: a static library, known to other projects as carter::engine.
set_target_properties(carter_engine PROPERTIES EXPORT_NAME engine)
install(TARGETS carter_engine
  EXPORT carterTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
# Built with link-time optimisation, the archive holds GCC's intermediate code beside the machine
# code; only the same GCC can read it, and a consumer's own link-time optimisation would take it
# up. The installed copy keeps the machine code alone, as Debian's tools leave static libraries.
if(CARTER_LTO_IN_EFFECT AND CMAKE_OBJCOPY)
  install(CODE "
    set(archive \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:carter_engine>\")
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.gnu.lto_*
        --remove-section=.gnu.debuglto_* --strip-symbol=__gnu_lto_v1 --strip-symbol=__gnu_lto_slim
        \"\${archive}\" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"could not remove the intermediate code from \${archive}\")
    endif()"
    COMPONENT development)
endif()
# The public header, include/carter/carter.hpp; the engine's inner headers stay in src/.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/carter/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/carter
  COMPONENT development
  FILES_MATCHING PATTERN "*.hpp")

# The CMake package: carterConfig.cmake, its version file and the exported targets.
install(EXPORT carterTargets
  NAMESPACE carter::
  FILE carterTargets.cmake
  DESTINATION ${CARTER_CMAKE_PACKAGE_DIR}
  COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/carterConfig.cmake.in
  ${PROJECT_BINARY_DIR}/cmake/carterConfig.cmake
  INSTALL_DESTINATION ${CARTER_CMAKE_PACKAGE_DIR}
  NO_SET_AND_CHECK_MACRO)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/carterConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/cmake/carterConfig.cmake
  ${PROJECT_BINARY_DIR}/cmake/carterConfigVersion.cmake
  DESTINATION ${CARTER_CMAKE_PACKAGE_DIR}
  COMPONENT development)

# The Debian packages, made by `cpack -G DEB` in the build directory: carter (component program)
# and libcarter-dev (component development), each with its copyright file and changelog. Only for
# carter built on its own: a project that adds carter as a subdirectory keeps its own packaging.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

# No public repository page or address is known yet: whoever publishes the packages sets these.
set(CARTER_PACKAGE_MAINTAINER "The carter maintainers <maintainers@carter.invalid>"
    CACHE STRING "Maintainer of the Debian packages: a name and an address (placeholder)")
set(CARTER_PACKAGE_HOMEPAGE "https://carter.invalid/placeholder-until-a-public-repository-exists"
    CACHE STRING "Homepage field of the Debian packages (placeholder)")
# The packaging is carter's own, so the packages are native: their version is the project's,
# without a Debian revision, and their changelog is changelog.gz.
set(CARTER_DEBIAN_VERSION ${PROJECT_VERSION})

# /usr/share/doc/<package>/copyright, in Debian's machine-readable form, with the text of LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licenseText)
string(STRIP "${licenseText}" licenseText)
# A continuation line starts with a space; an empty one is a lone full stop.
string(REGEX REPLACE "\n\n" "\n.\n" licenseText "${licenseText}")
string(REPLACE "\n" "\n " licenseText "${licenseText}")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: carter
Upstream-Contact: ${CARTER_PACKAGE_MAINTAINER}

Files: *
Copyright: 2026 The carter project
License: Expat
 ${licenseText}
")
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
  ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)

set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
if(CARTER_GZIP)
  add_custom_command(
    OUTPUT ${changelog}.gz
    COMMAND ${CARTER_GZIP} -9 -n -c ${changelog} > ${changelog}.gz
    DEPENDS ${changelog}
    COMMENT "Compressing the changelog"
    VERBATIM)
  add_custom_target(carter_changelog ALL DEPENDS ${changelog}.gz)
  set(changelog ${changelog}.gz)
endif()
foreach(package IN ITEMS carter libcarter-dev)
  if(package STREQUAL carter)
    set(component program)
  else()
    set(component development)
  endif()
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  install(FILES ${changelog}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

# The PROJ module in /usr/lib/carter/ makes CPack add calls of ldconfig, which it does not need
# and lintian warns of (in /usr/lib/<multiarch>/carter/ it adds none).
if(TARGET carter_proj AND CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/carter.lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME carter COMPONENT program)
endif()

set(CPACK_PACKAGE_NAME carter)
set(CPACK_PACKAGE_VENDOR "The carter project")
set(CPACK_PACKAGE_CONTACT "${CARTER_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "${CARTER_PACKAGE_HOMEPAGE}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Each package has a synopsis of its own, the first line of its description. CPack puts a summary
# other than its default in front of every description, so the summary stays at the default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_NAME} built using CMake")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CARTER_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CARTER_PACKAGE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# CPack indents the lines after the first as Debian wants them; an empty line starts a new
# paragraph.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME carter)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "convert Kentucky's Carter well coordinates to latitude/longitude
Oil and gas wells in Kentucky are located by Carter coordinates, such as
1200FNL 300FEL 10-C-23: feet from the lines of a 1-minute section within a
5-minute section of the state's grid. This program converts them to latitude
and longitude and back, one request after another, typed at the keyboard or
read from the fixed-position records of a text file, and can save the results
to a file. Its commands to-latlong and to-carter are filters for scripts,
spreadsheets and GIS: lines, CSV, TSV or fixed-position records in; text, CSV,
TSV, GeoJSON, GeoPackage or KML out, on NAD27 or, through PROJ, NAD83, WGS84
or another datum.

Sample record files for both directions are in /usr/share/doc/carter/examples.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libcarter-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "Kentucky Carter coordinate conversions - C++ development files
The conversion engine of the carter program as a library for C++ programs:
Carter coordinates of oil and gas wells in Kentucky, such as
1200FNL 300FEL 10-C-23, to latitude and longitude and back, without any
console.

This package holds the static library, its public header carter/carter.hpp
and a CMake package: find_package(carter), target carter::engine.")

# The program needs the C and C++ run-time libraries, and PROJ and SQLite where it was built
# with them (datums, KML, GeoPackages); dpkg-shlibdeps names them with their versions where it
# is installed (package dpkg-dev). The development package links statically.
find_program(CARTER_DPKG_SHLIBDEPS dpkg-shlibdeps)
get_property(carterWithProj GLOBAL PROPERTY carter_with_proj)
get_property(carterWithSqlite GLOBAL PROPERTY carter_with_sqlite)
if(CARTER_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  if(carterWithProj)
    string(APPEND CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS ", libproj25")
  endif()
  if(carterWithSqlite)
    string(APPEND CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS ", libsqlite3-0")
  endif()
endif()
# The NADCON grids that PROJ needs for exact NAD27 shifts come through projsync (proj-bin).
if(carterWithProj)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_SUGGESTS "proj-bin")
endif()
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/;/build/")
include(CPack)
