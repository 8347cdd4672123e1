; A planted trap of each kind; "expect:" names what --check must find on
; the next line. A trap in a comment is no call:
; ExecWait '"$PLUGINSDIR\syscheck.exe" DLL COM1 (1.0.0.0,2.0.0.0)' $0
!include "LogicLib.nsh"
!define RANGES "(6.1.7601.0,10.0.19041.0)"
!macro Check ARGUMENTS
  ExecWait `"$PLUGINSDIR\syscheck.exe" ${ARGUMENTS}` $0
!macroend
Section
  ; expect: trap-per-part, trap-empty-range
  ExecWait `"$PLUGINSDIR\syscheck.exe" DLL kernel32.dll ${RANGES}` $0
  ; expect: trap-name-place
  ExecWait `"$PLUGINSDIR\syscheck.exe" DLL C:\Windows\System32\kernel32.dll (10.0.19041.0,10.0.19041.65535)` $0
  ; expect: trap-enablement-build
  ExecWait '"$PLUGINSDIR\syscheck.exe" DLL kernel32.dll (10.0.19045.0,10.0.19045.65535)' $0
  ; expect: trap-name-device
  ExecWait '"$PLUGINSDIR\syscheck.exe" DLL COM1 (1.0.0.0,1.0.65535.65535)' $0
  ; expect: lost-answer
  ExecWait '"$PLUGINSDIR\syscheck.exe" KB5034441'
  ; expect: no-wait
  Exec '"$PLUGINSDIR\syscheck.exe" KB5034441'
  ; expect: trap-range-text
  !insertmacro Check `DLL kernel32.dll (10.0.19041.0,10.0.19041.0xFFFF)`
SectionEnd
