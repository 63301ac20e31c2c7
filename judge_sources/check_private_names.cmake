# Checks the rule that lets the tree's sources go into one file: no two of
# them define the same private name (one of an anonymous namespace, or a
# static one) in the same namespace, since in one translation unit the two
# would be one name: a second definition, or worse an overload that quietly
# takes the other's calls. Each .cc file of FILES is read as the tree writes
# them: namespaces open at the start of a line and are not indented, an
# anonymous one ends with "}  // namespace", and a definition starts at the
# start of a line.
#
#   cmake -DSOURCE_DIR=... "-DFILES=a.cc;b.cc" -P check_private_names.cmake
#
# Files that never meet in one translation unit (the POSIX and the Windows
# parts) are checked in separate calls.
cmake_minimum_required(VERSION 3.20)

# The private names `file` defines, as NAMESPACE::NAME, into `variable`.
function(private_names variable file)
  file(READ "${SOURCE_DIR}/${file}" text)
  # Make the text a list of lines: what CMake lists treat specially goes.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(outer "")
  set(anonymous FALSE)
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^namespace ([A-Za-z_][A-Za-z0-9_:]*) {")
      set(outer "${CMAKE_MATCH_1}")
      continue()
    elseif(line MATCHES "^namespace {")
      set(anonymous TRUE)
      continue()
    elseif(anonymous AND line MATCHES "^}  // namespace")
      set(anonymous FALSE)
      continue()
    endif()
    if(NOT line MATCHES "^static " AND NOT anonymous)
      continue()
    endif()
    if(line MATCHES "^static_assert" OR line MATCHES "^template" OR NOT line MATCHES "^[A-Za-z_(]")
      continue()
    endif()
    string(REGEX REPLACE "^\\(\\(.*\\)\\) " "" line "${line}")  # [[attributes]]
    if(line MATCHES "^(struct|class|enum class|enum|union) ([A-Za-z_][A-Za-z0-9_]*)")
      set(name "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^using ([A-Za-z_][A-Za-z0-9_]*) =")
      set(name "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^using ")
      continue()  # a using-declaration names another's entity, the same in every file
    else()
      # The name is the last word before what begins its parameters, its
      # value or its size.
      string(REGEX REPLACE "[({=,].*" "" head "${line}")
      string(REGEX REPLACE "[ \t]+$" "" head "${head}")
      if(NOT head MATCHES "([A-Za-z_][A-Za-z0-9_]*)$")
        continue()
      endif()
      set(name "${CMAKE_MATCH_1}")
    endif()
    if(name STREQUAL "operator" OR head MATCHES "operator")
      continue()  # operators differ by the types they take
    endif()
    list(APPEND names "${outer}::${name}")
  endforeach()
  list(REMOVE_DUPLICATES names)  # overloads and a declaration before use
  set(${variable} "${names}" PARENT_SCOPE)
endfunction()

set(clashes "")
foreach(file IN LISTS FILES)
  private_names(names "${file}")
  foreach(name IN LISTS names)
    string(MAKE_C_IDENTIFIER "${name}" key)
    if(DEFINED owner_${key})
      string(APPEND clashes "\n  ${name} in ${owner_${key}} and ${file}")
    else()
      set(owner_${key} "${file}")
    endif()
  endforeach()
endforeach()
if(clashes)
  message(FATAL_ERROR "check_private_names: private names that two files share, which "
                      "collide in the one-file judge sources; give each its own name:${clashes}")
endif()
list(LENGTH FILES count)
message(STATUS "check_private_names: the ${count} files share no private name")
