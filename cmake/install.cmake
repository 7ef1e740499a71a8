# What `cmake --install` lays down. The installation can be moved: every path in it is relative.

include(CMakePackageConfigHelpers)

set_target_properties(TALOV7Sim PROPERTIES INSTALL_RPATH $ORIGIN)
install(TARGETS TALOV7SDK TALOV7Sim EXPORT talov7)
install(DIRECTORY include/talov7 TYPE INCLUDE)
install(DIRECTORY ${PROJECT_BINARY_DIR}/share/talov7 TYPE DATA)

# find_package(talov7) gives talov7::sdk and talov7::sim. No header needs an outside library's.
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/talov7)
install(EXPORT talov7 NAMESPACE talov7:: FILE talov7-config.cmake DESTINATION ${package_dir})
write_basic_package_version_file(talov7-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/talov7-config-version.cmake DESTINATION ${package_dir})

file(RELATIVE_PATH headers_from_libraries ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
foreach(name talov7.pc talov7-sim.pc)
  configure_file(cmake/${name}.in ${name} @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${name} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
