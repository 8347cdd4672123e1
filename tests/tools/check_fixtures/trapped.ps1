# A planted trap of each kind; "expect:" names what --check must find on
# the next line. A trap in a comment is no call:
# & .\syscheck.exe DLL COM1 (1.0.0.0,2.0.0.0)
$ranges = '(6.1.7601.0,10.0.19041.0)'
$exe = "$PSScriptRoot\syscheck.exe"
# expect: trap-per-part, trap-empty-range
& "$PSScriptRoot\syscheck.exe" DLL kernel32.dll $ranges
# expect: trap-name-place
& "$PSScriptRoot\syscheck.exe" DLL '%windir%\system32\kernel32.dll' '(10.0.19041.0,10.0.19041.65535)'
# expect: trap-enablement-build
& "$PSScriptRoot\syscheck.exe" DLL kernel32.dll '(10.0.19045.0,10.0.19045.65535)'
# expect: trap-name-device
& "$PSScriptRoot\syscheck.exe" DLL COM1 '(1.0.0.0,1.0.65535.65535)'
# expect: powershell-grouping, unresolved
& "$PSScriptRoot\syscheck.exe" DLL kernel32.dll (10.0.19041.0,10.0.19041.65535)
# expect: no-wait
Start-Process -FilePath "$PSScriptRoot\syscheck.exe" -ArgumentList 'KB5034441'
# expect: lost-answer
Start-Process -FilePath "$PSScriptRoot\syscheck.exe" -ArgumentList 'KB5034441' -Wait
# expect: trap-range-text
& "$PSScriptRoot\syscheck.exe" DLL kernel32.dll '(10.0.19041.0,10.0.19041.*)'
