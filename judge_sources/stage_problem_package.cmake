# Makes one problem package of a checker from examples/judges/kattis-CHECKER/
# (written in the legacy layout) and its Kattis source, and zips it:
#
#   cmake -DEXAMPLE=... -DSTAGED=DIR -DVALIDATOR=CHECKER-kattis.cpp
#         -DFORMAT=legacy|2023-07-draft -DZIP=... -P stage_problem_package.cmake
#
# legacy: the output validator in output_validators/CHECKER/, the
# statement in problem_statement/, problem.yaml with "validation: custom".
# 2023-07-draft: the output validator in output_validator/, the statement in
# statement/, problem.yaml with problem_format_version and no validation
# key (the output validator itself makes the validation custom). Input
# validators are in input_validators/ in both.
cmake_minimum_required(VERSION 3.20)

get_filename_component(checker "${EXAMPLE}" NAME)
string(REGEX REPLACE "^kattis-" "" checker "${checker}")
get_filename_component(validator_name "${VALIDATOR}" NAME)

file(REMOVE_RECURSE "${STAGED}")
file(COPY "${EXAMPLE}/" DESTINATION "${STAGED}")
file(READ "${STAGED}/problem.yaml" yaml)
if(FORMAT STREQUAL "legacy")
  file(COPY "${VALIDATOR}" DESTINATION "${STAGED}/output_validators/${checker}")
  set(parts problem.yaml problem_statement data input_validators output_validators)
elseif(FORMAT STREQUAL "2023-07-draft")
  file(COPY "${VALIDATOR}" DESTINATION "${STAGED}/output_validator")
  file(RENAME "${STAGED}/problem_statement" "${STAGED}/statement")
  string(REPLACE "validation: custom\n" "" yaml "${yaml}")
  string(REGEX REPLACE "\nname:" "\nproblem_format_version: 2023-07-draft\nname:" yaml "${yaml}")
  set(parts problem.yaml statement data input_validators output_validator)
else()
  message(FATAL_ERROR "stage_problem_package: no format ${FORMAT}")
endif()
file(WRITE "${STAGED}/problem.yaml" "${yaml}")
file(REMOVE "${ZIP}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${ZIP}" --format=zip --mtime=2026-01-01 ${parts}
                WORKING_DIRECTORY "${STAGED}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "stage_problem_package: cannot write ${ZIP}")
endif()
