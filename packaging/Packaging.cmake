# What `cmake --install` puts where, and the package CPack makes of it: on
# Linux the Debian package (`cpack -G DEB` in the build directory), in the
# Windows build a ZIP of the three programs, a README of its own for Windows,
# the reference and the examples.
if(WIN32)
  install(TARGETS segcheck codecheck checkjudge RUNTIME DESTINATION .)
  # The reference tells both systems; README.md is Linux's, and the ZIP has
  # a README of its own for Windows, with the CR LF line ends Notepad expects.
  install(FILES REFERENCE.md LICENSE DESTINATION .)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_SOURCE_DIR}/packaging/README-windows.txt)
  file(READ ${CMAKE_SOURCE_DIR}/packaging/README-windows.txt windows_readme)
  string(REPLACE "\n" "\r\n" windows_readme "${windows_readme}")
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/README.txt "${windows_readme}")
  install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION .)
  install(FILES ${CHECKERS_JUDGE_SOURCE_FILES} DESTINATION judge-sources)
  install(FILES ${CHECKERS_JUDGE_PACKAGE_FILES} DESTINATION judge-packages)
  # The CMS task folders, each with its comparator's source as
  # check/checker.cpp, to be built on the CMS machine (README.txt says how).
  if(CHECKERS_CMS_TASK_DIRS)
    install(DIRECTORY ${CHECKERS_CMS_TASK_DIRS} DESTINATION judge-packages)
  endif()
  install(DIRECTORY examples/ DESTINATION examples REGEX "/examples/run$" EXCLUDE)
  set(CPACK_PACKAGE_NAME answer-checkers)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_SYSTEM_NAME windows-x86_64)
  set(CPACK_GENERATOR ZIP)
  # The files at the top of the ZIP, no folder around them: unzipped into
  # C:\answer-checkers, as README.txt says, they are where it says.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

include(GNUInstallDirs)
set(CHECKERS_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/answer-checkers)
# Modes of the builder's umask nowhere: directories 755, files 644, the
# example scripts 755, so that two builds give the same package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS segcheck codecheck checkjudge RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The one-file checkers that judges build themselves, and the problem
# packages made of them.
set(CHECKERS_DATA_DIR ${CMAKE_INSTALL_DATAROOTDIR}/answer-checkers)
install(FILES ${CHECKERS_JUDGE_SOURCE_FILES} DESTINATION ${CHECKERS_DATA_DIR}/judge-sources)
install(FILES ${CHECKERS_JUDGE_PACKAGE_FILES} DESTINATION ${CHECKERS_DATA_DIR}/judge-packages)
# The CMS task folders hold a program, so they go under /usr/lib, and
# judge-packages/ names each with a link. Their comparators are stripped
# as the other programs are; lintian is told that they are static on
# purpose (CMS runs them in its sandbox, which has no shared libraries).
if(CHECKERS_CMS_TASK_DIRS)
  set(CHECKERS_TASK_DIR lib/answer-checkers)
  foreach(task IN LISTS CHECKERS_CMS_TASK_DIRS)
    get_filename_component(name ${task} NAME)
    install(DIRECTORY ${task} DESTINATION ${CHECKERS_TASK_DIR} PATTERN check EXCLUDE)
    install(TARGETS ${name} RUNTIME DESTINATION ${CHECKERS_TASK_DIR}/${name}/check)
    install(CODE "
      set(links \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CHECKERS_DATA_DIR}/judge-packages\")
      file(MAKE_DIRECTORY \"\${links}\")
      file(CREATE_LINK ../../../${CHECKERS_TASK_DIR}/${name} \"\${links}/${name}\" SYMBOLIC)")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/lintian-overrides
       "answer-checkers: statically-linked-binary\n")
  install(FILES ${CMAKE_BINARY_DIR}/packaging/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME answer-checkers)
endif()

# Manual pages and the changelog, compressed as Debian does: gzip -9 without
# a name or time stamp, so the package is the same from build to build.
set(compressed)
foreach(source segcheck/segcheck.1 codecheck/codecheck.1 checkjudge/checkjudge.1
               packaging/changelog)
  get_filename_component(name ${source} NAME)
  # The pages take the package's version from the build.
  set(CHECKERS_VERSION ${PROJECT_VERSION})
  if(name MATCHES "[.]1$")
    configure_file(${CMAKE_SOURCE_DIR}/${source} ${CMAKE_BINARY_DIR}/packaging/${name} @ONLY)
  else()
    configure_file(${CMAKE_SOURCE_DIR}/${source} ${CMAKE_BINARY_DIR}/packaging/${name} COPYONLY)
  endif()
  set(output ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(
    OUTPUT ${output}
    COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/${name} > ${output}
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/${name}
    VERBATIM)
  list(APPEND compressed ${output})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed})
install(FILES ${CMAKE_BINARY_DIR}/packaging/segcheck.1.gz
              ${CMAKE_BINARY_DIR}/packaging/codecheck.1.gz
              ${CMAKE_BINARY_DIR}/packaging/checkjudge.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES README.md REFERENCE.md packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CHECKERS_DOC_DIR})
# The example directories; examples/run belongs to the source tree.
install(DIRECTORY examples/ DESTINATION ${CHECKERS_DOC_DIR}/examples
        REGEX "/examples/run$" EXCLUDE
        REGEX "/judges/[a-z]+/(check-[a-z]+|checker)$"
          PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                      WORLD_EXECUTE)

set(CPACK_PACKAGE_NAME answer-checkers)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The answer-checkers developers")
# Debian wants a maintainer with a mail address; the project has none of
# its own yet, so whoever builds the package names theirs here.
set(CHECKERS_MAINTAINER "Answer checkers developers <checkers@example.org>" CACHE STRING
    "The package's maintainer, as Name <address>")
set(CPACK_PACKAGE_CONTACT "${CHECKERS_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "answer checkers for two programming-contest tasks")
# The synopsis is the summary above; CPack indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "segcheck checks an answer that chooses non-intersecting segments; codecheck
checks an answer of numbers no two of which differ in exactly one digit.
Both read the answer in the directory where a solution has just run and
report in Russian, in code page 866. checkjudge runs either of them under
the calling conventions of testlib, Kattis and DOMjudge, ejudge and CMS.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")
include(CPack)
