# Helpers that give every target of the project the same build rules.
#
# Each folder is a static library of position-independent code. What it may include is the
# headers of the folders it names as dependencies: kestrion_module() lays a private include
# tree of links for it, so a call in the wrong direction fails to compile.

set(KESTRION_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports std::string copies that cannot overlap (its bug 105651).
  list(APPEND KESTRION_WARNINGS -Wno-restrict)
endif()

if(KESTRION_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# kestrion_module(NAME target DIR folder PREFIX include/prefix [USES targets...] [LIBS libs...])
# DIR is the folder relative to the source root; its headers are included as "PREFIX/file.h".
function(kestrion_module)
  cmake_parse_arguments(M "" "NAME;DIR;PREFIX" "USES;LIBS;SOURCES" ${ARGN})
  if(NOT M_SOURCES)
    file(GLOB_RECURSE M_SOURCES CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${M_DIR}/*.cpp ${PROJECT_SOURCE_DIR}/${M_DIR}/*.c)
    list(FILTER M_SOURCES EXCLUDE REGEX "/tests/")
  endif()
  add_library(${M_NAME} STATIC ${M_SOURCES})
  target_compile_options(${M_NAME} PRIVATE ${KESTRION_WARNINGS})
  set_target_properties(${M_NAME} PROPERTIES KESTRION_DIR ${M_DIR})

  # The include tree: a link per folder this one may see, itself and what its uses see.
  set(tree ${CMAKE_BINARY_DIR}/include-trees/${M_NAME})
  set(sees "${M_PREFIX}=${PROJECT_SOURCE_DIR}/${M_DIR}")
  foreach(used ${M_USES})
    get_target_property(used_sees ${used} KESTRION_SEES)
    if(used_sees)
      list(APPEND sees ${used_sees})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES sees)
  foreach(pair ${sees})
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 prefix)
    list(GET pair 1 target_dir)
    _kestrion_link(${tree} ${prefix} ${target_dir})
  endforeach()
  set_target_properties(${M_NAME} PROPERTIES KESTRION_SEES "${sees}")
  target_include_directories(${M_NAME} PRIVATE ${tree})
  set_target_properties(${M_NAME} PROPERTIES KESTRION_TREE ${tree})
  target_link_libraries(${M_NAME} PUBLIC ${M_USES} ${M_LIBS})
endfunction()

function(_kestrion_link tree prefix target_dir)
  get_filename_component(parent ${tree}/${prefix} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${tree}/${prefix})
    file(CREATE_LINK ${target_dir} ${tree}/${prefix} SYMBOLIC)
  endif()
endfunction()

# kestrion_tests(module [SOURCES files...] [LIBS libs...]): the module's own tests, from its
# tests/ folder, as one GoogleTest program that sees what the module sees.
function(kestrion_tests module)
  if(NOT KESTRION_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  get_target_property(dir ${module} KESTRION_DIR)
  get_target_property(tree ${module} KESTRION_TREE)
  if(NOT T_SOURCES)
    file(GLOB_RECURSE T_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(FILTER T_SOURCES INCLUDE REGEX "/tests/")
  endif()
  if(NOT T_SOURCES)
    return()
  endif()
  set(name ${module}_tests)
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${KESTRION_WARNINGS})
  target_include_directories(${name} PRIVATE ${tree} ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_libraries(${name} PRIVATE ${module} ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
      KESTRION_TEST_DATA="${PROJECT_SOURCE_DIR}/${dir}/tests/data"
      KESTRION_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()

# kestrion_shared_library(NAME name VERSION version MODULES modules... [PUBLIC_INCLUDE dir])
function(kestrion_shared_library)
  cmake_parse_arguments(L "" "NAME;PUBLIC_INCLUDE" "MODULES;SOURCES" ${ARGN})
  add_library(${L_NAME} SHARED ${L_SOURCES})
  target_compile_options(${L_NAME} PRIVATE ${KESTRION_WARNINGS})
  target_link_libraries(${L_NAME} PRIVATE ${L_MODULES})
  target_link_options(${L_NAME} PRIVATE -Wl,--no-undefined)
  if(L_PUBLIC_INCLUDE)
    target_include_directories(${L_NAME} PUBLIC
        $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/${L_PUBLIC_INCLUDE}>
        $<INSTALL_INTERFACE:include>)
  endif()
  set_target_properties(${L_NAME} PROPERTIES VERSION ${PROJECT_VERSION}
                                             SOVERSION ${PROJECT_VERSION_MAJOR})
endfunction()
