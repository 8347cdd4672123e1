@echo off
rem Runs syscheck.exe from beside this file with this file's arguments, and
rem says what it answered. Test for exactly 0: "if errorlevel 1" is false
rem for the negative failure codes, so they would pass as yes.
"%~dp0syscheck.exe" %*
if %ERRORLEVEL% EQU 0 (
  echo yes
) else (
  echo no or no answer: %ERRORLEVEL%
)
