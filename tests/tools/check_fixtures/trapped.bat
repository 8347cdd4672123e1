@echo off
rem A planted trap of each kind; "expect:" names what --check must find on
rem the next line. A trap in a comment is no call:
rem syscheck.exe DLL COM1 (1.0.0.0,2.0.0.0)
:: syscheck.exe DLL C:\Windows\System32\kernel32.dll (1.0.0.0,2.0.0.0)
set RANGES=(6.1.7601.0,10.0.19041.0)
rem expect: trap-per-part, trap-empty-range
syscheck.exe DLL kernel32.dll %RANGES%
if %ERRORLEVEL% NEQ 0 goto :eof
rem expect: trap-name-place
"%~dp0syscheck.exe" DLL System32\kernel32.dll (10.0.19041.0,10.0.19041.65535)
if %ERRORLEVEL% NEQ 0 goto :eof
rem expect: trap-enablement-build
syscheck DLL kernel32.dll (10.0.19045.0,10.0.19045.65535)
if %ERRORLEVEL% NEQ 0 goto :eof
rem expect: trap-name-device
syscheck.exe DLL COM1 (1.0.0.0,1.0.65535.65535)
if %ERRORLEVEL% NEQ 0 goto :eof
rem expect: errorlevel-test
syscheck.exe KB5034441
if errorlevel 1 goto :eof
if 1==1 (
  rem expect: early-expansion
  syscheck.exe KB5034441
  echo %ERRORLEVEL%
)
rem expect: no-wait
start syscheck.exe KB5034441
rem expect: trap-range-text
call :check DLL kernel32.dll (10.0.19041.0,10.0.19041.0xFFFF)
goto :eof
:check
"%~dp0syscheck.exe" %*
exit /b %ERRORLEVEL%
