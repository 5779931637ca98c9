# Reads the one list of components (cmake/components.tbl) into variables:
#   CV_COMPONENTS                 every name, in the list's order
#   CV_COMPONENT_<name>_KIND      library, stand-in, program, static, sources, part:NAME
#   CV_COMPONENT_<name>_FOLDER    its folder below the top of the tree
#   CV_COMPONENT_<name>_LINKS     the components it links (a CMake list)
#   CV_COMPONENT_<name>_LOADS     the libraries it loads by name (a CMake list)
#   CV_COMPONENT_<name>_PREFIX    the prefix of its C-library-named exports, or empty
#   CV_COMPONENT_<name>_STATE     built or planned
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
  list(GET fields 5 loads)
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
  if(loads STREQUAL "-")
    set(loads "")
  endif()
  string(REPLACE "," ";" loads "${loads}")
  set(CV_COMPONENT_${name}_LOADS ${loads})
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

# cv_add_components(): adds the folder of every built component that has a
# CMakeLists.txt of its own, in the list's order (lowest layer first).
macro(cv_add_components)
  foreach(cv_name IN LISTS CV_COMPONENTS)
    set(cv_folder ${CV_COMPONENT_${cv_name}_FOLDER})
    if(CV_COMPONENT_${cv_name}_STATE STREQUAL "built"
       AND EXISTS ${CMAKE_SOURCE_DIR}/${cv_folder}/CMakeLists.txt)
      add_subdirectory(${cv_folder})
    endif()
  endforeach()
endmacro()

# cv_run_time_needs(name out): every built component a component needs at
# run time (of those made by a target): what it links, the libraries it
# loads by name, and in turn what those link and load.
function(cv_run_time_needs name out)
  set(seen ${name})
  set(queue ${name})
  set(needs)
  while(queue)
    list(POP_FRONT queue current)
    foreach(next IN LISTS CV_COMPONENT_${current}_LINKS CV_COMPONENT_${current}_LOADS)
      if(next IN_LIST seen OR NOT CV_COMPONENT_${next}_STATE STREQUAL "built")
        continue()
      endif()
      list(APPEND seen ${next})
      list(APPEND queue ${next})
      if(TARGET ${next})
        list(APPEND needs ${next})
      endif()
    endforeach()
  endwhile()
  set(${out} ${needs} PARENT_SCOPE)
endfunction()
