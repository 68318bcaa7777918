# The program's list of its own files, "Norvella.manifest" in the program folder: the SHA-256 and
# the path (relative, '/'-separated) of every file the build puts there, one a line. The update
# program replaces only the files this list names, so no file of the user's is ever written over.
# Its first line names the release ("release <NORVELLA_RELEASE>"): the update program installs only
# a package whose own list names a newer one.
set(NORVELLA_RELEASE "${PROJECT_VERSION}" CACHE STRING "Release of this build: decimal parts joined by dots (e.g. 4.0.2)")
if(NOT NORVELLA_RELEASE MATCHES "^[0-9]+(\\.[0-9]+)*$")
  message(FATAL_ERROR "NORVELLA_RELEASE must be decimal parts joined by dots, not \"${NORVELLA_RELEASE}\"")
endif()

# norvella_program_targets(<target>...): executables and modules built into the program folder.
function(norvella_program_targets)
  foreach(_target ${ARGN})
    set_property(GLOBAL APPEND PROPERTY NORVELLA_PROGRAM_TARGETS ${_target})
    set_property(GLOBAL APPEND PROPERTY NORVELLA_PROGRAM_FILES "$<TARGET_FILE_NAME:${_target}>")
  endforeach()
endfunction()

# norvella_program_files(<relative path>...): files copied into the program folder at configure time.
function(norvella_program_files)
  set_property(GLOBAL APPEND PROPERTY NORVELLA_PROGRAM_FILES ${ARGN})
endfunction()

# norvella_program_file_list(<target> <list file>): files a build step writes into the program
# folder and names in a list file of its own (a relative path a line).
function(norvella_program_file_list target list)
  set_property(GLOBAL APPEND PROPERTY NORVELLA_PROGRAM_TARGETS ${target})
  set_property(GLOBAL APPEND PROPERTY NORVELLA_PROGRAM_FILES "@${list}")
endfunction()

# Writes the list after everything it names (call once, after every part has added its files).
function(norvella_program_manifest)
  get_property(_targets GLOBAL PROPERTY NORVELLA_PROGRAM_TARGETS)
  get_property(_files GLOBAL PROPERTY NORVELLA_PROGRAM_FILES)
  set(_depends ${_targets})
  foreach(_file ${_files})
    if(_file MATCHES "^@(.*)$")
      list(APPEND _depends ${CMAKE_MATCH_1})
    elseif(NOT _file MATCHES "^\\$<")
      list(APPEND _depends ${NORVELLA_PROGRAM_DIR}/${_file})
    endif()
  endforeach()
  set(_listed ${CMAKE_BINARY_DIR}/program-files.txt)
  string(REPLACE ";" "\n" _content "${_files}")
  file(GENERATE OUTPUT ${_listed} CONTENT "${_content}\n")
  set(_manifest ${NORVELLA_PROGRAM_DIR}/Norvella.manifest)
  add_custom_command(OUTPUT ${_manifest}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM_DIR=${NORVELLA_PROGRAM_DIR} -DLIST=${_listed} -DRELEASE=${NORVELLA_RELEASE}
            -P ${CMAKE_SOURCE_DIR}/cmake/WriteManifest.cmake
    DEPENDS ${_depends} ${_listed} ${CMAKE_SOURCE_DIR}/cmake/WriteManifest.cmake
    COMMENT "Norvella.manifest into ${NORVELLA_PROGRAM_DIR}"
    VERBATIM)
  add_custom_target(norvella_manifest ALL DEPENDS ${_manifest})
endfunction()
