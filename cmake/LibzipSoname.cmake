# libzip is loaded by name when an archive is first read or written, not at every start: it
# brings in the system's compression and TLS libraries, which cost a start-up several
# milliseconds. The name loaded is the SONAME of the library found here, so the program loads
# the very ABI its headers describe. Needs LIBZIP_LIBRARY_DIRS from pkg_check_modules(LIBZIP).
find_library(NORVELLA_LIBZIP_SHARED NAMES zip HINTS ${LIBZIP_LIBRARY_DIRS} REQUIRED)
find_program(NORVELLA_READELF NAMES readelf ${CMAKE_READELF} REQUIRED)
execute_process(COMMAND ${NORVELLA_READELF} -d ${NORVELLA_LIBZIP_SHARED}
                OUTPUT_VARIABLE _norvella_libzip_dynamic RESULT_VARIABLE _norvella_readelf_rc)
if(NOT _norvella_readelf_rc EQUAL 0 OR NOT _norvella_libzip_dynamic MATCHES "\\(SONAME\\)[^[]*\\[([^]]+)\\]")
  message(FATAL_ERROR "Cannot read the SONAME of ${NORVELLA_LIBZIP_SHARED}")
endif()
set(NORVELLA_LIBZIP_SONAME "${CMAKE_MATCH_1}")
message(STATUS "libzip is loaded at first use as ${NORVELLA_LIBZIP_SONAME}")
