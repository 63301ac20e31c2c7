@echo off
rem For check_cmd in ejudge: check input output [correct]; the test number
rem comes from the count in the correct file, or from EJUDGE_TEST_NUM
rem where ejudge passes no correct file.
checkjudge.exe ejudge segcheck %*
exit /b %errorlevel%
