# The console library as a package that other programs build on:
#   lib/libhairylark-console.a (or .so.1 with BUILD_SHARED_LIBS)
#   include/hairylark/*.h                  the public headers
#   lib/cmake/HairyLark/                   find_package(HairyLark CONFIG)
#   lib/pkgconfig/hairylark-console.pc     pkg-config
# in the install component `development`; a shared library's runtime file
# goes with the programs, in `programs`.

include(CMakePackageConfigHelpers)

set(HAIRYLARK_CMAKE_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/HairyLark")

install(TARGETS hairylark_console EXPORT HairyLarkTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT programs
    NAMELINK_COMPONENT development)
foreach(dir IN LISTS public_header_dirs)
  install(DIRECTORY ${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/hairylark
    COMPONENT development FILES_MATCHING PATTERN "*.h")
endforeach()
install(EXPORT HairyLarkTargets NAMESPACE HairyLark:: DESTINATION ${HAIRYLARK_CMAKE_PACKAGE_DIR}
  COMPONENT development)

# What the package's users must find for the library's own dependencies.
set(HAIRYLARK_PACKAGE_DEPENDENCIES "find_dependency(Threads)\n")
if(HAIRYLARK_HAS_PICTURES)
  string(APPEND HAIRYLARK_PACKAGE_DEPENDENCIES "find_dependency(ZLIB)\n")
endif()
if(HAIRYLARK_HAS_PNG)
  string(APPEND HAIRYLARK_PACKAGE_DEPENDENCIES "find_dependency(PNG)\n")
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/HairyLarkConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/HairyLarkConfig.cmake
  INSTALL_DESTINATION ${HAIRYLARK_CMAKE_PACKAGE_DIR}
  PATH_VARS HAIRYLARK_SDL_MODULE_DIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/HairyLarkConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/HairyLarkConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/HairyLarkConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/sdl_module_place.cpp.in
  DESTINATION ${HAIRYLARK_CMAKE_PACKAGE_DIR} COMPONENT development)

# The same package in the build tree, not installed: find_package(HairyLark)
# with CMAKE_PREFIX_PATH naming the build folder gives its library, the
# headers from the sources and the SDL2 module where the build made it.
function(hairylark_build_tree_config)
  set(HAIRYLARK_SDL_MODULE_DIR "${CMAKE_CURRENT_BINARY_DIR}/window")
  configure_package_config_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/HairyLarkConfig.cmake.in
    ${PROJECT_BINARY_DIR}/HairyLarkConfig.cmake
    INSTALL_DESTINATION ${PROJECT_BINARY_DIR} INSTALL_PREFIX ${PROJECT_BINARY_DIR}
    PATH_VARS HAIRYLARK_SDL_MODULE_DIR)
endfunction()
hairylark_build_tree_config()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/HairyLarkConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
configure_file(${CMAKE_CURRENT_LIST_DIR}/sdl_module_place.cpp.in
  ${PROJECT_BINARY_DIR}/sdl_module_place.cpp.in COPYONLY)
set(build_tree_includes "")
foreach(dir IN LISTS public_header_dirs)
  get_filename_component(include_dir ${dir} DIRECTORY)
  list(APPEND build_tree_includes ${include_dir})
endforeach()
if(BUILD_SHARED_LIBS)
  set(build_tree_kind SHARED)
  set(build_tree_links "")
else()
  set(build_tree_kind STATIC)
  set(build_tree_links "${HAIRYLARK_CONSOLE_LINKS}")
endif()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/HairyLarkTargets.cmake CONTENT "\
# HairyLark::console of the build tree ${PROJECT_BINARY_DIR}.
if(NOT TARGET HairyLark::console)
  add_library(HairyLark::console ${build_tree_kind} IMPORTED)
  set_target_properties(HairyLark::console PROPERTIES
    IMPORTED_LOCATION \"$<TARGET_FILE:hairylark_console>\"
    INTERFACE_INCLUDE_DIRECTORIES \"${build_tree_includes}\"
    INTERFACE_COMPILE_FEATURES cxx_std_20
    INTERFACE_LINK_LIBRARIES \"${build_tree_links}\")
endif()
")

# pkg-config: a static library's users link its dependencies too.
set(HAIRYLARK_PC_REQUIRES "")
if(HAIRYLARK_HAS_PICTURES)
  list(APPEND HAIRYLARK_PC_REQUIRES zlib)
endif()
if(HAIRYLARK_HAS_PNG)
  list(APPEND HAIRYLARK_PC_REQUIRES libpng)
endif()
list(JOIN HAIRYLARK_PC_REQUIRES " " HAIRYLARK_PC_REQUIRES)
set(HAIRYLARK_PC_SYSTEM_LIBS "-pthread")
if(HAIRYLARK_HAS_SDL AND NOT HAIRYLARK_DLOPEN_IN_LIBC)
  string(APPEND HAIRYLARK_PC_SYSTEM_LIBS " -ldl")
endif()
if(BUILD_SHARED_LIBS)
  set(HAIRYLARK_PC_REQUIRES_FIELD "Requires.private")
  set(HAIRYLARK_PC_LIBS "-lhairylark-console")
  set(HAIRYLARK_PC_LIBS_PRIVATE "${HAIRYLARK_PC_SYSTEM_LIBS}")
else()
  set(HAIRYLARK_PC_REQUIRES_FIELD "Requires")
  set(HAIRYLARK_PC_LIBS "-lhairylark-console ${HAIRYLARK_PC_SYSTEM_LIBS}")
  set(HAIRYLARK_PC_LIBS_PRIVATE "")
endif()
# Relative to the file itself, so that an install with another --prefix
# holds.
file(RELATIVE_PATH HAIRYLARK_PC_PREFIX_FROM_PCFILEDIR "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig"
  "/prefix")
string(REGEX REPLACE "/$" "" HAIRYLARK_PC_PREFIX_FROM_PCFILEDIR "${HAIRYLARK_PC_PREFIX_FROM_PCFILEDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/hairylark-console.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/hairylark-console.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/hairylark-console.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
