# Read by cpack before it builds the Debian package (CPACK_PROJECT_CONFIG_FILE).
# dpkg-shlibdeps finds the packages of the libraries velm links, which the
# package depends on, and those of the libraries its modules link (cairo and
# pango, ICU, libical), which it only recommends: a module is loaded only for
# its option, and velm says which package to install when one is missing, so
# that an install without recommended packages stays small. A library both
# need is a dependency alone.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(work ${CPACK_VELM_BINARY_DIR}/package-dependencies)
file(REMOVE_RECURSE ${work})
file(WRITE ${work}/debian/control "Source: velm\n\nPackage: velm\nArchitecture: any\n")
set(arguments -O -dDepends -e${CPACK_VELM_PROGRAM} -dRecommends)
foreach(module IN LISTS CPACK_VELM_MODULES)
  list(APPEND arguments -e${module})
endforeach()
execute_process(COMMAND dpkg-shlibdeps ${arguments}
  WORKING_DIRECTORY ${work}
  OUTPUT_VARIABLE found ERROR_VARIABLE complaints RESULT_VARIABLE status)
file(REMOVE_RECURSE ${work})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps (scripts/install-deps package): ${complaints}")
endif()
string(REGEX MATCH "shlibs:Depends=([^\n]*)" _ "${found}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
string(REGEX MATCH "shlibs:Recommends=([^\n]*)" _ "${found}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${CPACK_DEBIAN_PACKAGE_RECOMMENDS}, ${CMAKE_MATCH_1}")
if(CPACK_DEBIAN_PACKAGE_DEPENDS STREQUAL "" OR NOT CPACK_DEBIAN_PACKAGE_RECOMMENDS MATCHES "libcairo")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies: ${found}")
endif()
