# Makes one problem package of a checker from examples/judges/kattis-CHECKER/
# (written in the legacy layout, with its submissions) and its Kattis
# source, and zips it:
#
#   cmake -DEXAMPLE=... -DSTAGED=DIR/CHECKER -DVALIDATOR=CHECKER-kattis.cpp
#         -DFORMAT=legacy|2023-07-draft -DZIP=... -DSOURCE_DIR=...
#         -P stage_problem_package.cmake
#
# The staged folder is named for the checker: verifyproblem takes a
# folder's name as the problem's short name, which must be [a-z0-9]+.
#
# legacy: the output validator in output_validators/CHECKER/, the
# statement in problem_statement/, problem.yaml with "validation: custom".
# 2023-07-draft: the output validator in output_validator/, the statement in
# statement/, problem.yaml with problem_format_version and no validation
# key (the output validator itself makes the validation custom). Input
# validators are in input_validators/ in both.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/zip_folder.cmake)

get_filename_component(checker "${EXAMPLE}" NAME)
string(REGEX REPLACE "^kattis-" "" checker "${checker}")
get_filename_component(validator_name "${VALIDATOR}" NAME)

file(REMOVE_RECURSE "${STAGED}")
file(COPY "${EXAMPLE}/" DESTINATION "${STAGED}")
file(READ "${STAGED}/problem.yaml" yaml)
if(FORMAT STREQUAL "legacy")
  file(COPY "${VALIDATOR}" DESTINATION "${STAGED}/output_validators/${checker}")
elseif(FORMAT STREQUAL "2023-07-draft")
  file(COPY "${VALIDATOR}" DESTINATION "${STAGED}/output_validator")
  file(RENAME "${STAGED}/problem_statement" "${STAGED}/statement")
  string(REPLACE "validation: custom\n" "" yaml "${yaml}")
  string(REGEX REPLACE "\nname:" "\nproblem_format_version: 2023-07-draft\nname:" yaml "${yaml}")
else()
  message(FATAL_ERROR "stage_problem_package: no format ${FORMAT}")
endif()
file(WRITE "${STAGED}/problem.yaml" "${yaml}")
zip_folder("${STAGED}" "${ZIP}" "${SOURCE_DIR}")
