# The commit a build comes from, for the version resources and the kit:
#   ZV_COMMIT_ID     its short id ("unknown" outside a git checkout)
#   ZV_BUILD_NUMBER  the number of commits up to it (0 outside a git checkout)
#   ZV_COMMIT_TIME   its time in seconds since 1970 (0 outside a git checkout);
#                    the time stamp of the shipped binaries and of the kit's files
# A copy of the tracked files built elsewhere has no history of its own: it is
# given the three facts of its commit on the command line (-DZV_COMMIT_ID=...).
# A shallow clone has the commit but not the history to count: its build
# number is given, as -DZV_BUILD_NUMBER=N or ZV_BUILD_NUMBER=N in the
# environment, and never guessed from the few commits it holds.
# Whether the tracked files differ from the commit is read at every build
# (cmake/tree_state.cmake), since an edit after configuring changes the product.
if(NOT DEFINED ZV_BUILD_NUMBER AND DEFINED ENV{ZV_BUILD_NUMBER})
  set(ZV_BUILD_NUMBER "$ENV{ZV_BUILD_NUMBER}")
endif()
set(ZV_FROM_GIT OFF)
if(DEFINED ZV_COMMIT_ID OR DEFINED ZV_COMMIT_TIME)
  if(NOT (DEFINED ZV_COMMIT_ID AND DEFINED ZV_BUILD_NUMBER AND DEFINED ZV_COMMIT_TIME))
    message(FATAL_ERROR "ZV_COMMIT_ID, ZV_BUILD_NUMBER and ZV_COMMIT_TIME are given together or not at all")
  endif()
else()
  set(given_build_number "${ZV_BUILD_NUMBER}")
  set(ZV_COMMIT_ID unknown)
  set(ZV_BUILD_NUMBER 0)
  set(ZV_COMMIT_TIME 0)
  find_package(Git QUIET)
  if(Git_FOUND)
    # Only a checkout whose top is this source folder counts, not one that
    # merely contains an unpacked copy.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE top RESULT_VARIABLE failed
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed)
      file(REAL_PATH "${top}" top)
      file(REAL_PATH "${CMAKE_SOURCE_DIR}" source_dir)
    endif()
    if(NOT failed AND top STREQUAL source_dir)
      set(ZV_FROM_GIT ON)
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE ZV_COMMIT_ID OUTPUT_STRIP_TRAILING_WHITESPACE)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct HEAD
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE ZV_COMMIT_TIME OUTPUT_STRIP_TRAILING_WHITESPACE)
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --is-shallow-repository
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE shallow OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(shallow STREQUAL "true")
        if(given_build_number STREQUAL "")
          message(FATAL_ERROR "This is a shallow clone: its commit count is not the build number of "
            "commit ${ZV_COMMIT_ID}. Give the build number (git rev-list --count ${ZV_COMMIT_ID} in a full "
            "clone) as ZV_BUILD_NUMBER=N in the environment or as cmake -DZV_BUILD_NUMBER=N, "
            "or build from a full clone (git fetch --unshallow).")
        endif()
        set(ZV_BUILD_NUMBER "${given_build_number}")
      else()
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
          WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE ZV_BUILD_NUMBER OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT given_build_number STREQUAL "" AND NOT given_build_number STREQUAL ZV_BUILD_NUMBER)
          message(FATAL_ERROR "ZV_BUILD_NUMBER=${given_build_number} was given, but commit ${ZV_COMMIT_ID} "
            "is build ${ZV_BUILD_NUMBER} in this clone's history; give no build number here")
        endif()
      endif()
      # A new commit or checkout configures again, so the facts never go stale.
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
      foreach(f HEAD logs/HEAD shallow)
        if(EXISTS ${git_dir}/${f})
          set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/${f})
        endif()
      endforeach()
    elseif(NOT given_build_number STREQUAL "")
      message(FATAL_ERROR "ZV_COMMIT_ID, ZV_BUILD_NUMBER and ZV_COMMIT_TIME are given together or not at all")
    endif()
  elseif(NOT given_build_number STREQUAL "")
    message(FATAL_ERROR "ZV_COMMIT_ID, ZV_BUILD_NUMBER and ZV_COMMIT_TIME are given together or not at all")
  endif()
endif()

if(NOT ZV_COMMIT_ID MATCHES "^([0-9a-f]+|unknown)$" OR NOT ZV_BUILD_NUMBER MATCHES "^[0-9]+$"
   OR NOT ZV_COMMIT_TIME MATCHES "^[0-9]+$")
  message(FATAL_ERROR "bad commit facts: id '${ZV_COMMIT_ID}', build '${ZV_BUILD_NUMBER}', time '${ZV_COMMIT_TIME}'")
endif()
if(ZV_BUILD_NUMBER GREATER 65535)
  message(FATAL_ERROR "build number ${ZV_BUILD_NUMBER} does not fit the version resource's 16-bit field")
endif()
set(ZV_PRODUCT_VERSION_TEXT "${PROJECT_VERSION} (build ${ZV_BUILD_NUMBER}, ${ZV_COMMIT_ID})")
message(STATUS "zvPlugin ${ZV_PRODUCT_VERSION_TEXT}")

# What scripts/package.sh needs to know about this build, in shell form.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/build_facts.sh CONTENT
"ZV_VERSION=${PROJECT_VERSION}
ZV_BUILD_NUMBER=${ZV_BUILD_NUMBER}
ZV_COMMIT_ID=${ZV_COMMIT_ID}
ZV_COMMIT_TIME=${ZV_COMMIT_TIME}
")

# Whether the tracked files differ from the commit, read at every build into
# zv_build_state.h (for the version resources) and build_state.sh (for the
# kit). A copy without history is given it: -DZV_MODIFIED=0|1.
set(ZV_MODIFIED "" CACHE STRING "Given for a copy of the tracked files: 1 if they differ from the commit")
if(NOT ZV_MODIFIED STREQUAL "" AND NOT ZV_MODIFIED MATCHES "^[01]$")
  message(FATAL_ERROR "ZV_MODIFIED is 0 or 1, not '${ZV_MODIFIED}'")
endif()
set(ZV_BUILD_STATE_HEADER ${CMAKE_BINARY_DIR}/generated/zv_build_state.h)
set(zv_git "")
if(ZV_FROM_GIT)
  set(zv_git ${GIT_EXECUTABLE})
endif()
add_custom_target(zv_build_state
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DBINARY_DIR=${CMAKE_BINARY_DIR}
          -DGIT=${zv_git} -DMODIFIED=${ZV_MODIFIED}
          "-DVERSION_TEXT=${ZV_PRODUCT_VERSION_TEXT}" -DCOMMIT_ID=${ZV_COMMIT_ID}
          -P ${CMAKE_SOURCE_DIR}/cmake/tree_state.cmake
  BYPRODUCTS ${ZV_BUILD_STATE_HEADER} ${CMAKE_BINARY_DIR}/build_state.sh
  COMMENT "Tracked files against commit ${ZV_COMMIT_ID}"
  VERBATIM)

# zv_uses_build_state(target source): the source of the target includes
# zv_build_state.h and is compiled again when the tree's state changes.
function(zv_uses_build_state target source)
  set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES
    INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/generated OBJECT_DEPENDS ${ZV_BUILD_STATE_HEADER})
  add_dependencies(${target} zv_build_state)
endfunction()

# zv_version_resource(target rc_template): the target's version resource,
# from the commit's facts and the tree's state at this build.
function(zv_version_resource target template)
  get_filename_component(name ${template} NAME_WE)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
  configure_file(${template} ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  zv_uses_build_state(${target} ${rc})
endfunction()
