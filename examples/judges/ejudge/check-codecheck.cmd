@echo off
rem For check_cmd in ejudge: check input output [correct]
checkjudge.exe ejudge codecheck %*
exit /b %errorlevel%
