# Makes one problem package of a checker for a judge that imports packages,
# from examples/judges/ (the tests and submissions of kattis-CHECKER/, the
# limits of cms-CHECKER/task.yaml, statements/CHECKER.md, the checker's
# own tests in checker-tests-CHECKER/) and the judge sources:
#
#   cmake -DFORMAT=polygon|fps|dmoj|hydro -DCHECKER=codecheck -DEXAMPLES=...
#         -DSOURCES=judge-sources -DSTAGED=DIR/CHECKER -DOUTPUT=FILE
#         -DSOURCE_DIR=... -P stage_package.cmake
#
# STAGED, named for the checker, is the package unzipped (DMOJ's and
# Hydro's zips hold it as a folder, which names the problem).
#
# polygon  CHECKER-polygon.zip: problem.xml, tests/NN and tests/NN.a, the
#          checker files/check.cpp (CHECKER-testlib-h.cpp, built by the
#          judge beside its testlib.h), its tests files/tests/checker-tests/
#          NN, NN.o, NN.a with their verdicts, the solutions.
# fps      CHECKER-fps.xml: one <item> with the statement, the samples and
#          tests, the special judge CHECKER-fps.cpp and the solution.
# dmoj     CHECKER-dmoj.zip: CHECKER/init.yml with the bridged testlib
#          checker checker.cpp (CHECKER-dmoj.cpp), the tests beside it, the
#          submissions as the judge's self-tests CHECKER/tests/NAME/test.yml.
# hydro    CHECKER-hydro.zip: CHECKER/problem.yaml, problem.md with the
#          samples, testdata/config.yaml with the testlib checker
#          (CHECKER-hydro.cpp) and the tests, the checker's own tests under
#          additional_file/.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/zip_folder.cmake)

set(kattis ${EXAMPLES}/kattis-${CHECKER})
set(checker_tests ${EXAMPLES}/checker-tests-${CHECKER})

# The task: its title, limits, statement and tests.
file(READ ${kattis}/problem.yaml yaml)
string(REGEX MATCH "\nname: ([^\n]+)" found "${yaml}")
set(title "${CMAKE_MATCH_1}")
file(READ ${EXAMPLES}/cms-${CHECKER}/task.yaml task)
# Whole seconds, as FPS and DMOJ's self-tests give them.
string(REGEX MATCH "\ntime_limit: ([0-9]+)([.]0*)?\n" found "${task}")
if(NOT found)
  message(FATAL_ERROR "stage_package: the time limit of cms-${CHECKER} is no whole number of seconds")
endif()
set(time_s ${CMAKE_MATCH_1})
math(EXPR time_ms "${time_s} * 1000")
string(REGEX MATCH "\nmemory_limit: ([0-9]+)" found "${task}")
set(memory_mib ${CMAKE_MATCH_1})
file(READ ${EXAMPLES}/statements/${CHECKER}.md statement)
string(FIND "${statement}" "\n## Input\n" input_at)
string(FIND "${statement}" "\n## Output\n" output_at)
string(SUBSTRING "${statement}" 0 ${input_at} legend)
math(EXPR from "${input_at} + 10")
math(EXPR length "${output_at} - ${from}")
string(SUBSTRING "${statement}" ${from} ${length} input_text)
math(EXPR from "${output_at} + 11")
string(SUBSTRING "${statement}" ${from} -1 output_text)
foreach(part legend input_text output_text)
  string(STRIP "${${part}}" ${part})
endforeach()

# The tests in order: the samples, then the secret ones.
set(tests)
set(samples)
foreach(group sample secret)
  file(GLOB inputs RELATIVE ${kattis}/data ${kattis}/data/${group}/*.in)
  list(SORT inputs)
  foreach(input IN LISTS inputs)
    string(REGEX REPLACE "[.]in$" "" test "${input}")
    list(APPEND tests ${test})
    if(group STREQUAL "sample")
      list(APPEND samples ${test})
    endif()
  endforeach()
endforeach()
list(LENGTH tests test_count)

# The checker's own tests: NAME VERDICT TEST, the output in NAME.out.
file(STRINGS ${checker_tests}/tests.txt lines REGEX "^[a-z]")
set(check_names)
set(check_verdicts)
set(check_tests)
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([^ ]+) +([^ ]+) +([^ ]+)$" found "${line}")
  list(APPEND check_names ${CMAKE_MATCH_1})
  list(APPEND check_verdicts ${CMAKE_MATCH_2})
  list(APPEND check_tests ${CMAKE_MATCH_3})
endforeach()
list(LENGTH check_names check_count)

file(GLOB accepted ${kattis}/submissions/accepted/*.cpp)
file(GLOB wrong ${kattis}/submissions/wrong_answer/*.cpp)
list(SORT accepted)
list(SORT wrong)

function(xml_escape variable text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Text as one CDATA section, or several where it holds "]]>".
function(cdata variable text)
  string(REPLACE "]]>" "]]]]><![CDATA[>" text "${text}")
  set(${variable} "<![CDATA[${text}]]>" PARENT_SCOPE)
endfunction()

# Two digits, as Polygon numbers its files.
function(two_digits variable number)
  if(number LESS 10)
    set(number "0${number}")
  endif()
  set(${variable} ${number} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${STAGED}")

if(FORMAT STREQUAL "polygon")
  xml_escape(name "${title}")
  set(test_lines "")
  set(number 0)
  foreach(test IN LISTS tests)
    math(EXPR number "${number} + 1")
    two_digits(nn ${number})
    configure_file(${kattis}/data/${test}.in ${STAGED}/tests/${nn} COPYONLY)
    configure_file(${kattis}/data/${test}.ans ${STAGED}/tests/${nn}.a COPYONLY)
    if(test IN_LIST samples)
      string(APPEND test_lines "        <test method=\"manual\" sample=\"true\"/>\n")
    else()
      string(APPEND test_lines "        <test method=\"manual\"/>\n")
    endif()
  endforeach()
  configure_file(${SOURCES}/${CHECKER}-testlib-h.cpp ${STAGED}/files/check.cpp COPYONLY)
  set(check_lines "")
  set(number 0)
  foreach(check verdict test IN ZIP_LISTS check_names check_verdicts check_tests)
    math(EXPR number "${number} + 1")
    two_digits(nn ${number})
    set(at ${STAGED}/files/tests/checker-tests/${nn})
    configure_file(${kattis}/data/${test}.in ${at} COPYONLY)
    configure_file(${checker_tests}/${check}.out ${at}.o COPYONLY)
    configure_file(${kattis}/data/${test}.ans ${at}.a COPYONLY)
    string(APPEND check_lines "            <test verdict=\"${verdict}\"/>\n")
  endforeach()
  set(solution_lines "")
  foreach(source IN LISTS accepted wrong)
    get_filename_component(file ${source} NAME)
    configure_file(${source} ${STAGED}/solutions/${file} COPYONLY)
    if(source IN_LIST accepted)
      set(tag main)
    else()
      set(tag wrong-answer)
    endif()
    string(APPEND solution_lines "      <solution tag=\"${tag}\">
        <source path=\"solutions/${file}\" type=\"cpp.g++17\"/>
      </solution>\n")
  endforeach()
  math(EXPR memory_bytes "${memory_mib} * 1048576")
  file(WRITE ${STAGED}/problem.xml "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>
<problem revision=\"1\" short-name=\"${CHECKER}\">
  <names>
    <name language=\"english\" value=\"${name}\"/>
  </names>
  <judging input-file=\"\" output-file=\"\">
    <testset name=\"tests\">
      <time-limit>${time_ms}</time-limit>
      <memory-limit>${memory_bytes}</memory-limit>
      <test-count>${test_count}</test-count>
      <input-path-pattern>tests/%02d</input-path-pattern>
      <answer-path-pattern>tests/%02d.a</answer-path-pattern>
      <tests>
${test_lines}      </tests>
    </testset>
  </judging>
  <assets>
    <checker type=\"testlib\">
      <source path=\"files/check.cpp\" type=\"cpp.g++17\"/>
      <binary path=\"check.exe\" type=\"exe.win32\"/>
      <testset>
        <test-count>${check_count}</test-count>
        <input-path-pattern>files/tests/checker-tests/%02d</input-path-pattern>
        <output-path-pattern>files/tests/checker-tests/%02d.o</output-path-pattern>
        <answer-path-pattern>files/tests/checker-tests/%02d.a</answer-path-pattern>
        <tests>
${check_lines}        </tests>
      </testset>
    </checker>
    <solutions>
${solution_lines}    </solutions>
  </assets>
</problem>
")
  zip_folder("${STAGED}" "${OUTPUT}" "${SOURCE_DIR}")

elseif(FORMAT STREQUAL "fps")
  xml_escape(name "${title}")
  # The statement's paragraphs, each a <p>.
  foreach(part legend input_text output_text)
    string(REPLACE "\n\n" "</p><p>" html "${${part}}")
    string(REPLACE "\n" " " html "${html}")
    cdata(${part}_xml "<p>${html}</p>")
  endforeach()
  set(pairs "")
  foreach(test IN LISTS tests)
    file(READ ${kattis}/data/${test}.in in)
    file(READ ${kattis}/data/${test}.ans ans)
    cdata(in "${in}")
    cdata(ans "${ans}")
    if(test IN_LIST samples)
      string(APPEND pairs "<sample_input>${in}</sample_input>\n<sample_output>${ans}</sample_output>\n")
    endif()
  endforeach()
  foreach(test IN LISTS tests)
    file(READ ${kattis}/data/${test}.in in)
    file(READ ${kattis}/data/${test}.ans ans)
    cdata(in "${in}")
    cdata(ans "${ans}")
    string(APPEND pairs "<test_input>${in}</test_input>\n<test_output>${ans}</test_output>\n")
  endforeach()
  file(READ ${SOURCES}/${CHECKER}-fps.cpp spj)
  cdata(spj "${spj}")
  list(GET accepted 0 solution_file)
  file(READ ${solution_file} solution)
  cdata(solution "${solution}")
  file(WRITE ${OUTPUT}.part "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<fps version=\"1.2\" url=\"https://github.com/zhblue/freeproblemset/\">
<generator name=\"answer-checkers\" url=\"\"/>
<item>
<title><![CDATA[${title}]]></title>
<time_limit unit=\"s\"><![CDATA[${time_s}]]></time_limit>
<memory_limit unit=\"mb\"><![CDATA[${memory_mib}]]></memory_limit>
<description>${legend_xml}</description>
<input>${input_text_xml}</input>
<output>${output_text_xml}</output>
${pairs}<hint><![CDATA[]]></hint>
<source><![CDATA[]]></source>
<spj language=\"C++\">${spj}</spj>
<solution language=\"C++\">${solution}</solution>
</item>
</fps>
")
  file(RENAME ${OUTPUT}.part ${OUTPUT})

elseif(FORMAT STREQUAL "dmoj")
  set(problem ${STAGED})
  set(cases "")
  set(number 0)
  foreach(test IN LISTS tests)
    math(EXPR number "${number} + 1")
    configure_file(${kattis}/data/${test}.in ${problem}/${number}.in COPYONLY)
    configure_file(${kattis}/data/${test}.ans ${problem}/${number}.out COPYONLY)
    string(APPEND cases "- {in: ${number}.in, out: ${number}.out, points: 1}\n")
  endforeach()
  math(EXPR memory_kib "${memory_mib} * 1024")
  configure_file(${SOURCES}/${CHECKER}-dmoj.cpp ${problem}/checker.cpp COPYONLY)
  file(WRITE ${problem}/init.yml "# ${title}: the DMOJ problem ${CHECKER}, judged by ${CHECKER} as a
# testlib checker that DMOJ builds from checker.cpp; its message is the
# feedback. tests/ holds the judge's self-tests (dmoj-cli's testsuite).
checker:
  name: bridged
  args:
    files: checker.cpp
    lang: CPP17
    type: testlib
test_cases:
${cases}")
  foreach(source IN LISTS accepted wrong)
    get_filename_component(case ${source} NAME_WE)
    get_filename_component(file ${source} NAME)
    if(source IN_LIST accepted)
      set(expect AC)
    else()
      set(expect WA)
    endif()
    configure_file(${source} ${problem}/tests/${case}/${file} COPYONLY)
    file(WRITE ${problem}/tests/${case}/test.yml "language: CPP17
time: ${time_s}
memory: ${memory_kib}
source: ${file}
expect: ${expect}
")
  endforeach()
  zip_folder("${STAGED}" "${OUTPUT}" "${SOURCE_DIR}" WITH_FOLDER)

elseif(FORMAT STREQUAL "hydro")
  set(problem ${STAGED})
  set(cases "")
  set(number 0)
  foreach(test IN LISTS tests)
    math(EXPR number "${number} + 1")
    configure_file(${kattis}/data/${test}.in ${problem}/testdata/${number}.in COPYONLY)
    configure_file(${kattis}/data/${test}.ans ${problem}/testdata/${number}.out COPYONLY)
    string(APPEND cases "      - input: ${number}.in\n        output: ${number}.out\n")
  endforeach()
  # Hydro chooses a checker's language by its file name: cc.cc17o2 is its
  # C++17 with -O2 (plain cc is C++14).
  configure_file(${SOURCES}/${CHECKER}-hydro.cpp ${problem}/testdata/checker.cc.cc17o2 COPYONLY)
  file(WRITE ${problem}/testdata/config.yaml "type: default
time: ${time_ms}ms
memory: ${memory_mib}m
checker_type: testlib
checker: checker.cc.cc17o2
subtasks:
  - score: 100
    type: sum
    cases:
${cases}")
  set(sample_text "")
  set(number 0)
  foreach(test IN LISTS samples)
    math(EXPR number "${number} + 1")
    file(READ ${kattis}/data/${test}.in in)
    file(READ ${kattis}/data/${test}.ans ans)
    string(APPEND sample_text "\n```input${number}\n${in}```\n\n```output${number}\n${ans}```\n")
  endforeach()
  file(WRITE ${problem}/problem.md "${statement}\n## Samples\n${sample_text}")
  string(REPLACE "'" "''" quoted "${title}")
  file(WRITE ${problem}/problem.yaml "title: '${quoted}'\ntag: []\n")
  # The checker's own tests: each output, and the verdict it must get.
  set(list "# output  verdict  test (input and answer: testdata/N.in, N.out)\n")
  foreach(check verdict test IN ZIP_LISTS check_names check_verdicts check_tests)
    list(FIND tests ${test} index)
    math(EXPR index "${index} + 1")
    configure_file(${checker_tests}/${check}.out ${problem}/additional_file/checker-test-${check}.out
                   COPYONLY)
    string(APPEND list "checker-test-${check}.out ${verdict} ${index}\n")
  endforeach()
  file(WRITE ${problem}/additional_file/checker-tests.txt "${list}")
  zip_folder("${STAGED}" "${OUTPUT}" "${SOURCE_DIR}" WITH_FOLDER)

else()
  message(FATAL_ERROR "stage_package: no format ${FORMAT}")
endif()
