@echo off
rem The mended twin of trapped.bat: every call asks what it plainly says.
rem syscheck.exe DLL COM1 (1.0.0.0,2.0.0.0)
set RANGES=(6.1.7601.0,9.65535.65535.65535) (6.2.0.0,9.65535.65535.65535) (7.0.0.0,9.65535.65535.65535) (7.0.0.0,10.0.19040.65535) (7.0.0.0,10.0.19041.0)
syscheck.exe DLL kernel32.dll %RANGES%
if %ERRORLEVEL% NEQ 0 goto :eof
"%~dp0syscheck.exe" DLL kernel32.dll (10.0.19041.0,10.0.19041.65535)
if %ERRORLEVEL% NEQ 0 goto :eof
syscheck DLL kernel32.dll (10.0.19041.0,10.0.19041.65535)
if %ERRORLEVEL% NEQ 0 goto :eof
syscheck.exe DLL com10.dll (1.0.0.0,1.0.65535.65535)
if %ERRORLEVEL% NEQ 0 goto :eof
syscheck.exe KB5034441
if %ERRORLEVEL% NEQ 0 goto :eof
if 1==1 (
  syscheck.exe KB5034441
)
echo %ERRORLEVEL%
start /wait syscheck.exe KB5034441
call :check DLL kernel32.dll (10.0.19041.0,10.0.19041.65535)
goto :eof
:check
"%~dp0syscheck.exe" %*
exit /b %ERRORLEVEL%
