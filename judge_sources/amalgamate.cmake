# Writes one checker for one judge as a single C++17 source file, from the
# tree's own sources: every header of the tree inlined once where it is
# first included (a later #include of it stays as a comment), each pasted
# file framed by "Begin file" and "End of" lines, the Windows and the POSIX
# parts side by side under #ifdef _WIN32, and a main fixed to the judge and
# the checker. The banner names the tree's revision, or "unknown" outside a
# git work tree.
#
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DCHECKER=codecheck -DPROTOCOL=testlib
#         -DCOMMON=a.cc;b.cc -DPOSIX=... -DWINDOWS=... -DMAIN=judge_main.cc.in
#         -P amalgamate.cmake
cmake_minimum_required(VERSION 3.20)

# The headers already inlined, so that each goes in once.
set_property(GLOBAL PROPERTY inlined_headers "")

# The lines that frame a pasted file, as SQLite's amalgamation frames its
# own, so that a compiler error leads back to the small file.
function(frame variable file text)
  set(${variable} "/************** Begin file ${file} **************/\n${text}/************** End of ${file} **************/\n" PARENT_SCOPE)
endfunction()

# Replaces each #include "..." of `variable`'s text, the file `name`, by
# the header, itself expanded, the first time it comes, and by the same
# line as a comment after that. #line directives keep every line of the tree under its
# own file name and number, so that the compiler's messages and the
# checkers' failure locations are those of the tree.
function(inline_headers variable name)
  set(text "${${variable}}")
  string(REGEX MATCHALL "#include \"[^\"]+\"\n" directives "${text}")
  list(REMOVE_DUPLICATES directives)
  # testlib.h is the judge's own, beside the file: it stays an #include.
  list(FILTER directives EXCLUDE REGEX "^#include \"testlib[.]h\"")
  # Where each directive stands, counted before anything is replaced.
  set(lines "")
  foreach(directive IN LISTS directives)
    string(FIND "${text}" "${directive}" at)
    string(SUBSTRING "${text}" 0 ${at} before)
    string(REGEX MATCHALL "\n" ends "${before}")
    list(LENGTH ends line)
    math(EXPR next "${line} + 2")
    list(APPEND lines ${next})
  endforeach()
  foreach(directive next IN ZIP_LISTS directives lines)
    string(REGEX REPLACE "#include \"([^\"]+)\"\n" "\\1" header "${directive}")
    get_property(inlined GLOBAL PROPERTY inlined_headers)
    string(REPLACE "\n" "" commented "// ${directive}")
    set(later "${commented}  (pasted above)\n")
    set(body "${later}")
    if(NOT header IN_LIST inlined)
      set_property(GLOBAL APPEND PROPERTY inlined_headers "${header}")
      if(NOT EXISTS "${SOURCE_DIR}/${header}")
        message(FATAL_ERROR "amalgamate: no header ${header}")
      endif()
      file(READ "${SOURCE_DIR}/${header}" body)
      # The guard goes; a line stays in its place.
      string(REPLACE "#pragma once\n" "\n" body "${body}")
      inline_headers(body "${header}")
      frame(body "${header}" "#line 1 \"${header}\"\n${body}")
      set(body "${body}#line ${next} \"${name}\"\n")
    endif()
    # The first one becomes the header, any later one a comment.
    string(FIND "${text}" "${directive}" at)
    string(SUBSTRING "${text}" 0 ${at} before)
    string(LENGTH "${directive}" length)
    math(EXPR after_at "${at} + ${length}")
    string(SUBSTRING "${text}" ${after_at} -1 after)
    string(REPLACE "${directive}" "${later}" after "${after}")
    set(text "${before}${body}${after}")
  endforeach()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# The sources `files`, each expanded, one after the other.
function(expand_sources variable)
  set(all "")
  foreach(file IN LISTS ARGN)
    file(READ "${SOURCE_DIR}/${file}" text)
    inline_headers(text "${file}")
    frame(text "${file}" "#line 1 \"${file}\"\n${text}")
    string(APPEND all "${text}")
  endforeach()
  set(${variable} "${all}" PARENT_SCOPE)
endfunction()

expand_sources(common ${COMMON})
# Headers of the tree that the system parts include go before them, so
# that both branches of the #ifdef have them.
set(system_headers "")
foreach(file IN LISTS POSIX WINDOWS)
  file(READ "${SOURCE_DIR}/${file}" text)
  string(REGEX MATCHALL "#include \"[^\"]+\"\n" directives "${text}")
  foreach(directive IN LISTS directives)
    string(APPEND system_headers "${directive}")
  endforeach()
endforeach()
inline_headers(system_headers "judge_sources/system_headers")
expand_sources(windows ${WINDOWS})
expand_sources(posix ${POSIX})

file(READ "${MAIN}" main)
string(CONFIGURE "${main}" main @ONLY)
inline_headers(main "judge_sources/judge_main.cc.in")
frame(main "judge_sources/judge_main.cc.in" "#line 1 \"judge_sources/judge_main.cc.in\"\n${main}")

# The revision of the tree the file is written from.
set(revision unknown)
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
                  OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND described)
    set(revision "${described}")
  endif()
endif()

get_filename_component(file_name "${OUTPUT}" NAME)
if(PROTOCOL STREQUAL "testlib-h")
  set(banner "// ${file_name}: ${CHECKER} as a testlib checker (Polygon's check.cpp), in
// one file that needs the C++17 standard library, the system (POSIX or
// Windows) and the judge's own testlib.h beside it. Build it with, for
// example,
//   g++ -std=c++17 -O2 -o check check.cpp
// testlib.h takes the judge's command line and ends the run with the verdict.
")
elseif(PROTOCOL STREQUAL "fps")
  set(banner "// ${file_name}: ${CHECKER} as the special judge of an FPS problem, for HUSTOJ
// (spj INPUT ANSWER OUTPUT) and QDUOJ (spj INPUT OUTPUT), in one file that
// needs nothing but the C++17 standard library and the system (POSIX or
// Windows). HUSTOJ builds it with
//   g++ -o spj spj.cc
// It answers as `checkjudge hustoj ${CHECKER}` or `checkjudge qduoj ${CHECKER}` does.
")
else()
  set(banner "// ${file_name}: ${CHECKER} as the checker of a judge that speaks ${PROTOCOL},
// in one file that needs nothing but the C++17 standard library and the
// system (POSIX or Windows). Build it with, for example,
//   g++ -std=c++17 -O2 -o checker ${file_name}
// It takes the judge's command line as `checkjudge ${PROTOCOL} ${CHECKER}` does.
")
endif()
string(APPEND banner "// segcheck's test number for a judge that tells none: CHECKJUDGE_TEST, near
// the end of this file.
// Written by the build from the answer-checkers sources, revision ${revision}
// (\"-dirty\": with changes not committed): change those, not this.
")
# The file is C++17: under an older standard (g++ 10 and older take gnu++14
# by default, as ejudge's plain Makefile rule does) it gives this one error,
# and the rest of the file is not compiled at all.
set(guard "#if (defined(_MSVC_LANG) && _MSVC_LANG < 201703L) || (!defined(_MSVC_LANG) && __cplusplus < 201703L)
#error \"this file needs C++17: compile it with -std=c++17 (g++, clang) or /std:c++17 (MSVC)\"
#else
")
string(RANDOM LENGTH 8 part)
set(part "${OUTPUT}.${part}.part")
file(WRITE "${part}" "${banner}${guard}#define CHECKERS_VERSION \"${VERSION}\"\n#define CHECKERS_REVISION \"${revision}\"\n${common}${system_headers}#ifdef _WIN32\n${windows}#else\n${posix}#endif\n${main}#endif  // C++17\n")
file(RENAME "${part}" "${OUTPUT}")
