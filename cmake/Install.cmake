# Install and package: the program, its manual page, the engine library with its headers and a
# CMake package for find_package(carter), and the settings for `cpack -G DEB`.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CARTER_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/carter)

# The program.
install(TARGETS carter RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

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
install(FILES ${manPage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The engine: a static library, known to other projects as carter::engine.
set_target_properties(carter_engine PROPERTIES EXPORT_NAME engine)
install(TARGETS carter_engine
  EXPORT carterTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The build's warning and floating-point options are linked privately into the engine; a static
# library still names them in its link interface, so they travel along as carter::options. They
# reach no compile line of a consumer (link-only, and the target has nothing to link).
set_target_properties(carter_options PROPERTIES EXPORT_NAME options)
install(TARGETS carter_options EXPORT carterTargets)
# The public header, include/carter/carter.hpp; the engine's inner headers stay in src/.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/carter/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/carter
  FILES_MATCHING PATTERN "*.hpp")

# The CMake package: carterConfig.cmake, its version file and the exported targets.
install(EXPORT carterTargets
  NAMESPACE carter::
  FILE carterTargets.cmake
  DESTINATION ${CARTER_CMAKE_PACKAGE_DIR})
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
  DESTINATION ${CARTER_CMAKE_PACKAGE_DIR})

# The Debian package, made by `cpack -G DEB` in the build directory. Only for carter built on its
# own: a project that adds carter as a subdirectory keeps its own packaging.
if(PROJECT_IS_TOP_LEVEL)
  set(CPACK_PACKAGE_NAME carter)
  set(CPACK_PACKAGE_VENDOR "The carter project")
  set(CPACK_PACKAGE_CONTACT "The carter maintainers")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The carter maintainers")
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # CPack puts the summary in front of this text and indents its lines as Debian wants them;
  # an empty line starts a new paragraph.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "carter converts the Carter coordinates of oil and gas wells in Kentucky to
latitude and longitude and back, one request after another, typed at the
keyboard or read from the fixed-position records of a text file.

The package also holds the conversion engine as a static C++ library with
its headers and a CMake package: find_package(carter), target carter::engine.")
  # The program needs only the C and C++ run-time libraries; dpkg-shlibdeps names them with
  # their versions where it is installed (package dpkg-dev).
  find_program(CARTER_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(CARTER_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  endif()
  set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/;/build/")
  include(CPack)
endif()

# ---- Bash completion of the command line (carter to-latlong, carter to-carter) ----
# bash-completion loads it on demand from share/bash-completion/completions/<command>.
install(FILES ${PROJECT_SOURCE_DIR}/completion/carter
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
