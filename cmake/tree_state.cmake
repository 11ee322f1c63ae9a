# Run at every build (cmake -P): whether the tracked files differ from the
# commit, written only when it changes, so that an unchanged tree rebuilds
# nothing. Inputs: SOURCE_DIR, BINARY_DIR, VERSION_TEXT, COMMIT_ID, and GIT
# (empty outside a checkout) or MODIFIED (0 or 1, given for a copy).
if(NOT MODIFIED STREQUAL "")
  set(modified ${MODIFIED})
elseif(NOT GIT STREQUAL "")
  # --no-optional-locks: a build never takes the index lock from a git
  # command running beside it.
  execute_process(COMMAND ${GIT} --no-optional-locks status --porcelain --untracked-files=no
    WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE changes RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "git status failed in ${SOURCE_DIR}")
  endif()
  if(changes STREQUAL "")
    set(modified 0)
  else()
    set(modified 1)
  endif()
else()
  set(modified 0)
endif()

if(modified)
  set(text "${VERSION_TEXT}-modified")
  set(flags "VS_FF_PRIVATEBUILD")
else()
  set(text "${VERSION_TEXT}")
  set(flags "0")
endif()
set(header "/* Written at every build by cmake/tree_state.cmake. */
#define ZV_MODIFIED ${modified}
#define ZV_FILE_FLAGS ${flags}
#define ZV_PRODUCT_VERSION_TEXT \"${text}\"
#define ZV_PRIVATE_BUILD_TEXT \"${COMMIT_ID} with changes to tracked files\"
")
set(shell "ZV_MODIFIED=${modified}
ZV_PRODUCT_VERSION_TEXT='${text}'
")
file(MAKE_DIRECTORY ${BINARY_DIR}/generated)
foreach(pair "generated/zv_build_state.h|header" "build_state.sh|shell")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 content)
  file(WRITE ${BINARY_DIR}/${name}.new "${${content}}")
  file(COPY_FILE ${BINARY_DIR}/${name}.new ${BINARY_DIR}/${name} ONLY_IF_DIFFERENT)
  file(REMOVE ${BINARY_DIR}/${name}.new)
endforeach()
