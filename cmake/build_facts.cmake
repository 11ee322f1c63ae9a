# The commit a build comes from, for the version resources and the kit:
#   ZV_COMMIT_ID     its short id ("unknown" outside a git checkout)
#   ZV_BUILD_NUMBER  the number of commits up to it (0 outside a git checkout)
#   ZV_COMMIT_TIME   its time in seconds since 1970 (0 outside a git checkout);
#                    the time stamp of the shipped binaries and of the kit's files
# A copy of the tracked files built elsewhere has no history of its own: it is
# given the three facts of its commit on the command line (-DZV_COMMIT_ID=...).
if(DEFINED ZV_COMMIT_ID OR DEFINED ZV_BUILD_NUMBER OR DEFINED ZV_COMMIT_TIME)
  if(NOT (DEFINED ZV_COMMIT_ID AND DEFINED ZV_BUILD_NUMBER AND DEFINED ZV_COMMIT_TIME))
    message(FATAL_ERROR "ZV_COMMIT_ID, ZV_BUILD_NUMBER and ZV_COMMIT_TIME are given together or not at all")
  endif()
else()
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
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE ZV_COMMIT_ID OUTPUT_STRIP_TRAILING_WHITESPACE)
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE ZV_BUILD_NUMBER OUTPUT_STRIP_TRAILING_WHITESPACE)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct HEAD
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE ZV_COMMIT_TIME OUTPUT_STRIP_TRAILING_WHITESPACE)
      # A new commit or checkout configures again, so the facts never go stale.
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
      foreach(f HEAD logs/HEAD)
        if(EXISTS ${git_dir}/${f})
          set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/${f})
        endif()
      endforeach()
    endif()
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
