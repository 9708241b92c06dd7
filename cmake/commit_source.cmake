# Writes OUTPUT, the one source file that names the commit the sources come
# from, at every build; it is rewritten only when the commit (or whether the
# checkout holds changes) is new, so that a commit recompiles this one file
# and relinks, nothing more. GIVEN_COMMIT (VARNO_GIT_COMMIT at configure
# time) wins, then the checkout's own commit; sources that are not a checkout
# of their own (a tarball, even one unpacked inside someone else's
# repository) name the commit their source package was made from
# (cmake/source_commit.txt, written by scripts/make_sdist.sh), or "unknown".
set(commit unknown)
if(GIVEN_COMMIT)
  set(commit "${GIVEN_COMMIT}")
else()
  find_program(git_program git)
  if(git_program)
    execute_process(COMMAND ${git_program} -C ${SOURCE_DIR} rev-parse --show-toplevel
                    OUTPUT_VARIABLE top RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed)
      get_filename_component(top "${top}" REALPATH)
      get_filename_component(source "${SOURCE_DIR}" REALPATH)
    endif()
    if(NOT failed AND top STREQUAL source)
      execute_process(COMMAND ${git_program} -C ${SOURCE_DIR} rev-parse --verify HEAD
                      OUTPUT_VARIABLE head RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT failed)
        set(commit "${head}")
        execute_process(COMMAND ${git_program} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                        OUTPUT_VARIABLE changes RESULT_VARIABLE failed ERROR_QUIET)
        if(failed OR NOT changes STREQUAL "")
          string(APPEND commit "+dirty")
        endif()
      endif()
    endif()
  endif()
endif()
if(commit STREQUAL "unknown" AND NOT GIVEN_COMMIT AND EXISTS "${SOURCE_DIR}/cmake/source_commit.txt")
  file(STRINGS "${SOURCE_DIR}/cmake/source_commit.txt" stamped LIMIT_COUNT 1 LIMIT_INPUT 200)
  if(stamped)
    set(commit "${stamped}")
  endif()
endif()
string(REPLACE "\\" "\\\\" commit "${commit}")
string(REPLACE "\"" "\\\"" commit "${commit}")
set(text "// Written at build time by cmake/commit_source.cmake.\n#include \"common/version_info.h\"\n\nconst char* varno::build_commit() { return \"${commit}\"; }\n")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
