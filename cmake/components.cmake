# Reads the one list of components (cmake/components.tbl) into variables:
#   CV_COMPONENTS                 every name, in the list's order
#   CV_COMPONENT_<name>_KIND      library, stand-in, program, static, sources, part:NAME
#   CV_COMPONENT_<name>_FOLDER    its folder below the top of the tree
#   CV_COMPONENT_<name>_LINKS     the components it links (a CMake list)
#   CV_COMPONENT_<name>_PREFIX    the prefix of its C-library-named exports, or empty
#   CV_COMPONENT_<name>_STATE     built or planned
#   CV_TESTS_<folder>_LINKS       what the test program of FOLDER links
#                                 besides its own component ("@tests" lines)
# and writes the module registry's table of loadable libraries (every row of
# kind library) to ${CV_GENERATED_DIR}/win16/cv_modules.inc.

set(CV_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/cmake/components.tbl)
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/components.tbl cv_rows REGEX "^[a-z]")
set(CV_COMPONENTS)
set(cv_registry "// Made by cmake/components.cmake from cmake/components.tbl: do not edit.\n")
foreach(row IN LISTS cv_rows)
  string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
  list(LENGTH fields count)
  if(count LESS 8)
    message(FATAL_ERROR "cmake/components.tbl: a row needs eight columns: ${row}")
  endif()
  list(GET fields 0 name)
  list(GET fields 1 kind)
  list(GET fields 2 folder)
  list(GET fields 4 links)
  list(GET fields 6 prefix)
  list(GET fields 7 state)
  list(APPEND CV_COMPONENTS ${name})
  set(CV_COMPONENT_${name}_KIND ${kind})
  set(CV_COMPONENT_${name}_FOLDER ${folder})
  set(CV_COMPONENT_${name}_STATE ${state})
  if(links STREQUAL "-")
    set(links "")
  endif()
  string(REPLACE "," ";" links "${links}")
  set(CV_COMPONENT_${name}_LINKS ${links})
  if(prefix STREQUAL "-")
    set(prefix "")
  endif()
  set(CV_COMPONENT_${name}_PREFIX ${prefix})
  if(kind STREQUAL "library")
    if(prefix)
      string(APPEND cv_registry "{\"${name}\", \"${prefix}\"},\n")
    else()
      string(APPEND cv_registry "{\"${name}\", nullptr},\n")
    endif()
  endif()
endforeach()
file(CONFIGURE OUTPUT ${CV_GENERATED_DIR}/win16/cv_modules.inc CONTENT "${cv_registry}")
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/components.tbl cv_test_rows REGEX "^@tests[ \t]")
foreach(row IN LISTS cv_test_rows)
  string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
  list(GET fields 1 folder)
  list(GET fields 2 links)
  string(REPLACE "," ";" links "${links}")
  set(CV_TESTS_${folder}_LINKS ${links})
endforeach()

# cv_add_components(): adds the folder of every built component that has a
# CMakeLists.txt of its own, in the list's order (lowest layer first); a
# built component whose folder does not exist stops configuring.
macro(cv_add_components)
  foreach(cv_name IN LISTS CV_COMPONENTS)
    set(cv_folder ${CV_COMPONENT_${cv_name}_FOLDER})
    if(NOT CV_COMPONENT_${cv_name}_STATE STREQUAL "built")
      continue()
    endif()
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${cv_folder})
      message(FATAL_ERROR "cmake/components.tbl: ${cv_name} is built but ${cv_folder}/ does not exist")
    endif()
    if(EXISTS ${CMAKE_SOURCE_DIR}/${cv_folder}/CMakeLists.txt)
      add_subdirectory(${cv_folder})
    endif()
  endforeach()
endmacro()
