# zvPlugin's CMake package, in the kit's lib/cmake/zvPlugin/:
#   find_package(zvPlugin 1.2 CONFIG REQUIRED)   (CMAKE_PREFIX_PATH names the kit's folder)
#   target_link_libraries(host PRIVATE zvPlugin::zvPlugin)  # linked: header and import library
#   target_link_libraries(host PRIVATE zvPlugin::headers)   # loads the DLL at run time: header only
# zvPlugin::zvPlugin is the 32-bit DLL as an imported shared library: its
# location ($<TARGET_FILE:zvPlugin::zvPlugin>) is bin/zvPlugin.dll, to copy
# beside the host; its import library is lib/zvPlugin.lib for MSVC's linker
# (MSVC and clang-cl) and lib/libzvPlugin.dll.a for mingw-w64.
get_filename_component(_zvPlugin_kit "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)

if(NOT TARGET zvPlugin::headers)
  add_library(zvPlugin::headers INTERFACE IMPORTED)
  set_target_properties(zvPlugin::headers PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_zvPlugin_kit}/include")
endif()

if(NOT TARGET zvPlugin::zvPlugin)
  add_library(zvPlugin::zvPlugin SHARED IMPORTED)
  if(MSVC)
    set(_zvPlugin_implib "${_zvPlugin_kit}/lib/zvPlugin.lib")
  else()
    set(_zvPlugin_implib "${_zvPlugin_kit}/lib/libzvPlugin.dll.a")
  endif()
  set_target_properties(zvPlugin::zvPlugin PROPERTIES
    IMPORTED_LOCATION "${_zvPlugin_kit}/bin/zvPlugin.dll"
    IMPORTED_IMPLIB "${_zvPlugin_implib}"
    INTERFACE_LINK_LIBRARIES zvPlugin::headers)
  unset(_zvPlugin_implib)
endif()

foreach(_zvPlugin_file include/zvplugin.h bin/zvPlugin.dll lib/zvPlugin.lib lib/libzvPlugin.dll.a)
  if(NOT EXISTS "${_zvPlugin_kit}/${_zvPlugin_file}")
    set(zvPlugin_FOUND FALSE)
    set(zvPlugin_NOT_FOUND_MESSAGE "the kit in ${_zvPlugin_kit} lacks ${_zvPlugin_file}")
  endif()
endforeach()
unset(_zvPlugin_file)
unset(_zvPlugin_kit)
