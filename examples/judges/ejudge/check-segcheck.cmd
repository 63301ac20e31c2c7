@echo off
rem For check_cmd in ejudge: check input output [correct]; the test number
rem comes from EJUDGE_TEST_NUM, or else from the count in the correct file.
checkjudge.exe ejudge segcheck %*
exit /b %errorlevel%
