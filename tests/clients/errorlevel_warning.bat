@echo off
rem What the README warns of: "if errorlevel 1" means "1 or more", so it is
rem false for the negative failure codes.
"%~dp0syscheck.exe" %*
if errorlevel 1 (echo errorlevel 1 is true) else (echo errorlevel 1 is false)
