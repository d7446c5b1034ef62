# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_MAINTAINER STREQUAL "")
  message(FATAL_ERROR "A Debian package needs a maintainer: configure the build with "
                      "-DTRELVO_PACKAGE_MAINTAINER=\"Name <e-mail>\" (the one who ships the package), then run cpack again.")
endif()
