@echo off
rem A testlib-style checker: check input output answer [result [-appes]];
rem the test number comes from the count in the answer file.
checkjudge.exe testlib segcheck %*
exit /b %errorlevel%
