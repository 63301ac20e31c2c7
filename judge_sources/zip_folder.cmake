# zip_folder(FOLDER ZIP SOURCE_DIR [WITH_FOLDER]): zips every file under
# FOLDER into ZIP (with WITH_FOLDER, under the folder's own name), the same
# bytes from build to build: the files named one by one in sorted order
# (no directory entries, whose order the file system would choose), each
# with mode 644 and the source's date as its time, in UTC (a zip's DOS time
# is local time), and nothing else of the file: Info-ZIP's zip -X keeps no
# owner and no access or change time, which cmake -E tar would take from
# the disk (it is the fallback where zip is missing, and its zips differ).
# The date is SOURCE_DATE_EPOCH when set, otherwise the time of the commit
# the tree is at, otherwise 1 January 2026.
include_guard(GLOBAL)

function(source_date variable source_dir)
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT epoch MATCHES "^[0-9]+$")
    set(epoch "")
    find_program(GIT git)
    if(GIT)
      execute_process(COMMAND ${GIT} -C "${source_dir}" log -1 --format=%ct
                      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(NOT epoch MATCHES "^[0-9]+$")
      set(epoch 1767225600)
    endif()
  endif()
  set(${variable} ${epoch} PARENT_SCOPE)
endfunction()

function(zip_folder folder zip source_dir)
  source_date(epoch "${source_dir}")
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
  list(SORT files)
  foreach(name IN LISTS files)
    file(CHMOD "${folder}/${name}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endforeach()
  set(at "${folder}")
  if(ARGV3)
    get_filename_component(at "${folder}" DIRECTORY)
    get_filename_component(name "${folder}" NAME)
    list(TRANSFORM files PREPEND "${name}/")
  endif()
  file(REMOVE "${zip}")
  find_program(ZIP_PROGRAM zip)
  find_program(TOUCH_PROGRAM touch)
  set(failed 1)
  if(ZIP_PROGRAM AND TOUCH_PROGRAM)
    # GNU touch takes a time as @SECONDS; another one fails, and the
    # fallback is taken.
    execute_process(COMMAND ${TOUCH_PROGRAM} -d @${epoch} -- ${files}
                    WORKING_DIRECTORY "${at}" RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP_PROGRAM} -q -X -D "${zip}" ${files}
                      WORKING_DIRECTORY "${at}" RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "zip_folder: zip cannot write ${zip}")
      endif()
    endif()
  endif()
  if(failed)
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    string(TIMESTAMP date "%Y-%m-%d %H:%M:%S" UTC)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
                            ${CMAKE_COMMAND} -E tar cf "${zip}" --format=zip "--mtime=${date} UTC"
                            -- ${files}
                    WORKING_DIRECTORY "${at}" RESULT_VARIABLE failed)
  endif()
  if(failed)
    message(FATAL_ERROR "zip_folder: cannot write ${zip}")
  endif()
endfunction()
