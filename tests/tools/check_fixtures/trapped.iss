; A planted trap of each kind; "expect:" names what --check must find on
; the next line. A trap in a comment is no call.
#define Ranges "(6.1.7601.0,10.0.19041.0)"
[Setup]
AppName=t
AppVersion=1
DefaultDirName={tmp}\t
[Files]
Source: "syscheck.exe"; Flags: dontcopy
[Run]
; expect: lost-answer
Filename: "{tmp}\syscheck.exe"; Parameters: "KB5034441"; Flags: waituntilterminated
[Code]
// Exec(ExpandConstant('{tmp}\syscheck.exe'), 'DLL COM1 (1.0.0.0,2.0.0.0)', '', SW_HIDE, ewWaitUntilTerminated, R);
function Says(const Arguments: String): Boolean;
var
  R: Integer;
begin
  Exec(ExpandConstant('{tmp}\syscheck.exe'), Arguments, '', SW_HIDE, ewWaitUntilTerminated, R);
  Result := R = 0;
end;

function InitializeSetup(): Boolean;
var
  R: Integer;
begin
  ExtractTemporaryFile('syscheck.exe');
  // expect: trap-per-part, trap-empty-range
  Result := Says('DLL kernel32.dll {#Ranges}');
  // expect: trap-name-place
  Result := Says('DLL C:\Windows\SysWOW64\kernel32.dll (10.0.19041.0,10.0.19041.65535)');
  // expect: trap-enablement-build
  Result := Says('DLL kernel32.dll (10.0.19045.0,10.0.19045.65535)');
  // expect: trap-name-device
  Result := Says('DLL COM1 (1.0.0.0,1.0.65535.65535)');
  (* expect: trap-range-text *)
  Result := Says('DLL kernel32.dll ' + '(10.0.19041.0,10.0.19041.*)');
  // expect: no-wait
  Exec(ExpandConstant('{tmp}\syscheck.exe'), 'KB5034441', '', SW_HIDE, ewNoWait, R);
end;
