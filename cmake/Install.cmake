# What `cmake --install` lays down: the four libraries with the run-time libraries they load,
# the public headers, a CMake package (find_package(Kestrion)) and pkg-config files. Installed
# libraries find the libraries they load beside themselves, so any prefix works.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KESTRION_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrion)
# pkg-config files name the prefix relative to themselves.
file(RELATIVE_PATH KESTRION_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})

# name: the header file or folder it shows, and its one-line description for pkg-config.
set(kestrion_library_merovane_summary "Table connector over .dbf/.cdx files")
set(kestrion_library_kalvet_summary "Entry points that hand table rebuilds to a rebuild library")
set(kestrion_library_numbrel_summary "Named 32-bit counters in shared memory")
set(kestrion_library_setorix_summary "Configuration window of the data-connector server")

set(exported "")
foreach(library merovane kalvet numbrel setorix)
  if(NOT TARGET ${library})
    continue()
  endif()
  list(APPEND exported ${library})
  set_target_properties(${library} PROPERTIES INSTALL_RPATH "$ORIGIN")
  set(KESTRION_PC_NAME ${library})
  set(KESTRION_PC_SUMMARY "${kestrion_library_${library}_summary}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/library.pc.in
                 ${CMAKE_BINARY_DIR}/pkgconfig/${library}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${library}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# Loaded or linked at run time: the rebuild stand-in, and the form libraries with their forms.
foreach(runtime kestrion_rebuild kormast zkwin)
  if(TARGET ${runtime})
    list(APPEND exported ${runtime})
    set_target_properties(${runtime} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
endforeach()

install(TARGETS ${exported} EXPORT KestrionTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT development)
if(TARGET setorix)
  install(FILES ${PROJECT_SOURCE_DIR}/setorix/forms/TormelV204.ui
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/forms)
endif()

foreach(headers merovane/include/merovane platform/host/include/kestrion)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${headers})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  endif()
endforeach()
foreach(library kalvet numbrel setorix)
  if(TARGET ${library})
    install(FILES ${PROJECT_SOURCE_DIR}/${library}/include/${library}.h
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  endif()
endforeach()

install(EXPORT KestrionTargets NAMESPACE Kestrion:: DESTINATION ${KESTRION_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KestrionConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/KestrionConfig.cmake
                              INSTALL_DESTINATION ${KESTRION_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KestrionConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KestrionConfig.cmake
              ${CMAKE_BINARY_DIR}/KestrionConfigVersion.cmake
        DESTINATION ${KESTRION_CMAKE_DIR})
