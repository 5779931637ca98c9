# Build helpers shared by every folder of the tree.

set(CV_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
if(CV_WERROR)
  list(APPEND CV_WARNINGS -Werror)
endif()
set(CV_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
# The runtime's threads share one stack region that is copied out and in at
# every switch; frames the address checker moved to its own "fake stacks"
# would escape the copies, so code is built without them.
set(CV_SANITIZE_COMPILE_FLAGS --param=asan-use-after-return=0)

# cv_common(target): warnings, sanitizers and the tree's common settings.
function(cv_common target)
  target_compile_options(${target} PRIVATE ${CV_WARNINGS})
  if(CV_SANITIZE)
    target_compile_options(${target} PRIVATE ${CV_SANITIZE_FLAGS} ${CV_SANITIZE_COMPILE_FLAGS})
    target_link_options(${target} PRIVATE ${CV_SANITIZE_FLAGS})
    target_compile_definitions(${target} PRIVATE CV_SANITIZE=1)
  endif()
  if(CV_FUZZ)
    # Coverage for libFuzzer and the address checker, on top of the
    # toolchain's target flags (fake stacks off, as above).
    target_compile_options(${target} PRIVATE -fsanitize=address,fuzzer-no-link
                           -fsanitize-address-use-after-return=never)
    target_link_options(${target} PRIVATE -fsanitize=address)
  endif()
endfunction()

# cv_check_arguments(function dirs...): stops configuring when a call of
# FUNCTION passed words it does not read or named a folder (below the
# calling folder) that does not exist, so neither is ignored in silence.
macro(cv_check_arguments function)
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${function}: unknown arguments: ${A_UNPARSED_ARGUMENTS}")
  endif()
  foreach(cv_dir ${ARGN})
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${cv_dir})
      message(FATAL_ERROR "${function}: no folder ${CMAKE_CURRENT_SOURCE_DIR}/${cv_dir}")
    endif()
  endforeach()
endmacro()

# cv_row_links(name links dirs): what the row of component NAME links, as
# the targets to link (LINKS) and the folders of its "sources" components,
# which are compiled in and put on the include path (DIRS).
function(cv_row_links name links_var dirs_var)
  if(NOT name IN_LIST CV_COMPONENTS)
    message(FATAL_ERROR "${name} is not a row of cmake/components.tbl")
  endif()
  set(links)
  set(dirs)
  foreach(link IN LISTS CV_COMPONENT_${name}_LINKS)
    if(CV_COMPONENT_${link}_KIND STREQUAL "sources")
      list(APPEND dirs ${CMAKE_SOURCE_DIR}/${CV_COMPONENT_${link}_FOLDER})
    else()
      list(APPEND links ${link})
    endif()
  endforeach()
  set(${links_var} ${links} PARENT_SCOPE)
  set(${dirs_var} ${dirs} PARENT_SCOPE)
endfunction()

# cv_library(name [LINKS ...] [DIRS ...] [PARTS ...] [SOURCES ...]): a shared
# library of the tree, built from every *.c / *.cpp / *.S directly in the
# calling folder and in each extra folder of DIRS, plus any SOURCES
# (generated files); public headers live in <folder>/include.  Only symbols
# marked for export leave the library.
#
# Each folder of PARTS is compiled apart, as the object library
# <name>_<part> linked into the library: its include path is the one of
# the library (the calling folder, not the part's), so the part's headers
# are included by their path below the calling folder ("part/header.h")
# and the library's own sources cannot name them by accident.
#
# The library must be a row of cmake/components.tbl; it links what its row
# names there, and compiles in the folders of the "sources" components the
# row names (with those folders on its include path).
function(cv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS;PRIVATE_LINKS;DIRS;PARTS" ${ARGN})
  cv_check_arguments(cv_library ${A_DIRS} ${A_PARTS})
  set(A_SOURCES ${A_SOURCES})
  cv_row_links(${name} row_links shared_dirs)
  list(APPEND A_LINKS ${row_links})
  list(REMOVE_DUPLICATES A_LINKS)
  set(dirs)
  foreach(dir . ${A_DIRS})
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  endforeach()
  foreach(dir IN LISTS dirs shared_dirs)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c ${dir}/*.S)
    list(APPEND A_SOURCES ${found})
  endforeach()
  if(NOT A_SOURCES)
    return()  # a library whose first module has not been written yet
  endif()
  add_library(${name} SHARED ${A_SOURCES})
  cv_common(${name})
  set_target_properties(${name} PROPERTIES
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${shared_dirs})
  target_link_libraries(${name} PUBLIC ${A_LINKS} PRIVATE ${A_PRIVATE_LINKS})
  foreach(part IN LISTS A_PARTS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${part}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/${part}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/${part}/*.S)
    set(object ${name}_${part})
    add_library(${object} OBJECT ${found})
    cv_common(${object})
    set_target_properties(${object} PROPERTIES POSITION_INDEPENDENT_CODE ON
      C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${object} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${shared_dirs})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
      target_include_directories(${object} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    endif()
    target_link_libraries(${object} PRIVATE ${A_LINKS})
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:${object}>)
  endforeach()
endfunction()

# cv_owner(folder var): the component whose folder holds FOLDER (the
# deepest one), or empty.
function(cv_owner folder var)
  set(best "")
  set(best_length 0)
  foreach(name IN LISTS CV_COMPONENTS)
    set(top ${CV_COMPONENT_${name}_FOLDER})
    string(LENGTH "${top}" length)
    if((folder STREQUAL top OR folder MATCHES "^${top}/") AND length GREATER best_length)
      set(best ${name})
      set(best_length ${length})
    endif()
  endforeach()
  set(${var} ${best} PARENT_SCOPE)
endfunction()

# cv_static(name): a static library of the tree (a row of kind static),
# built from every *.c / *.cpp directly in the calling folder; public
# headers live in <folder>/include.  It links what its row names, and
# whatever links it links those too.
function(cv_static name)
  cmake_parse_arguments(A "" "" "" ${ARGN})
  cv_check_arguments(cv_static)
  cv_row_links(${name} links shared_dirs)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${name} STATIC ${sources})
  cv_common(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                             PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${shared_dirs})
  target_link_libraries(${name} PUBLIC ${links})
endfunction()

# cv_tests(name [LINKS ...] [DIRS ...]): one GoogleTest program from every
# tests/*_test.cpp of the calling folder and of each extra folder in DIRS
# (plus tests/*_fixture.cpp helpers, and the header-only helpers every
# folder shares under testing/); each test case runs in its own process
# under CTest, so global runtime state never leaks between cases.  Besides
# LINKS it links what the calling folder's "@tests" line of
# cmake/components.tbl names, and it sees the folders of the "sources"
# components its folder's component links.
function(cv_tests name)
  cmake_parse_arguments(A "" "" "LINKS;DIRS" ${ARGN})
  cv_check_arguments(cv_tests ${A_DIRS})
  set(srcs)
  foreach(dir . ${A_DIRS})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/tests/*_test.cpp ${dir}/tests/*_fixture.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  # testing/cvtest/main.cpp starts each case in a process of its own when
  # the program is run whole by hand, as CTest does.
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/testing/cvtest/main.cpp)
  cv_common(${name})
  # The test's own code is compiled for a quick build (the code under test
  # keeps its tree's flags): in the optimised tree at -O1, which keeps the
  # warnings that need data-flow analysis, without debug information (a
  # failed assertion names its file and line by itself); in the sanitizer
  # tree with line tables only, which the sanitizers' reports still show.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1 -g0>
                         $<$<CONFIG:Debug>:-g1>)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/testing)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  cv_owner(${folder} owner)
  if(owner)
    cv_row_links(${owner} owner_links shared_dirs)
    target_include_directories(${name} PRIVATE ${shared_dirs})
  endif()
  target_link_libraries(${name} PRIVATE ${A_LINKS} ${CV_TESTS_${folder}_LINKS}
                        GTest::gtest)
  target_compile_definitions(${name} PRIVATE
    CV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "TZ=UTC0")
endfunction()

# cv_benchmarks(name [LINKS ...]): one Google Benchmark program from every
# tests/*_bench.cpp of the calling folder.  Benchmarks never run under CTest.
function(cv_benchmarks name)
  if(NOT CV_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "LINKS" ${ARGN})
  cv_check_arguments(cv_benchmarks)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_bench.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  cv_common(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LINKS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# cv_fuzz_target(name SOURCES ... LINKS ... CORPUS dir [MAX_LEN n] [INCLUDES ...]):
# a libFuzzer target "name" over its committed corpus (a folder below the
# calling folder), listed by `tools/fuzz --list`.  It is built only in the
# clang tree that tools/fuzz configures (-DCV_FUZZ=ON), with the toolchain's
# own target flags; the tests replay the corpus in every build.
function(cv_fuzz_target name)
  cmake_parse_arguments(A "" "CORPUS;MAX_LEN" "SOURCES;LINKS;INCLUDES" ${ARGN})
  cv_check_arguments(cv_fuzz_target ${A_CORPUS})
  if(NOT A_MAX_LEN)
    set(A_MAX_LEN 4096)
  endif()
  set_property(GLOBAL APPEND PROPERTY CV_FUZZ_TARGETS
               "${name} ${name}_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/${A_CORPUS} ${A_MAX_LEN}")
  if(NOT CV_FUZZ)
    return()
  endif()
  add_executable(${name}_fuzz ${A_SOURCES})
  cv_common(${name}_fuzz)
  target_include_directories(${name}_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${A_INCLUDES})
  target_link_libraries(${name}_fuzz PRIVATE ${A_LINKS})
  target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
endfunction()

# cv_fuzz_list(): writes the list of fuzz targets that tools/fuzz reads
# (name, program, corpus, longest input) to the build tree.
function(cv_fuzz_list)
  get_property(targets GLOBAL PROPERTY CV_FUZZ_TARGETS)
  list(JOIN targets "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets.txt CONTENT "${text}\n")
endfunction()

# cv_resources(target DESCRIPTION [SYMBOL name]): compiles a module's resource
# description (platform/gen/rescomp.py) into the table FindResource reads and
# builds it into the target, exported as SYMBOL (w16_Resources by default).
function(cv_resources target description)
  cmake_parse_arguments(A "" "SYMBOL" "" ${ARGN})
  cv_check_arguments(cv_resources)
  if(NOT A_SYMBOL)
    set(A_SYMBOL w16_Resources)
  endif()
  get_filename_component(desc ${description} ABSOLUTE)
  get_filename_component(stem ${description} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_res.cpp)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(OUTPUT ${out}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/platform/gen/rescomp.py ${desc} ${out} ${A_SYMBOL}
            ${out}.d
    DEPENDS ${desc} ${CMAKE_SOURCE_DIR}/platform/gen/rescomp.py
    DEPFILE ${out}.d
    COMMENT "Compiling the resources of ${target}")
  target_sources(${target} PRIVATE ${out})
endfunction()
