@echo off
rem The CMS comparator: checker input correct contestant
checkjudge.exe cms codecheck %*
exit /b %errorlevel%
