@echo off
rem A testlib-style checker: check input output answer [result [-appes]]
checkjudge.exe testlib codecheck %*
exit /b %errorlevel%
