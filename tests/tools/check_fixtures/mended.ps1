# The mended twin of trapped.ps1.
# & .\syscheck.exe DLL COM1 (1.0.0.0,2.0.0.0)
$ranges = '(6.1.7601.0,9.65535.65535.65535) (6.2.0.0,9.65535.65535.65535) (7.0.0.0,9.65535.65535.65535) (7.0.0.0,10.0.19040.65535) (7.0.0.0,10.0.19041.0)'
& "$PSScriptRoot\syscheck.exe" DLL kernel32.dll '(6.1.7601.0,9.65535.65535.65535)' '(6.2.0.0,9.65535.65535.65535)' '(7.0.0.0,9.65535.65535.65535)' '(7.0.0.0,10.0.19040.65535)' '(7.0.0.0,10.0.19041.0)'
& "$PSScriptRoot\syscheck.exe" DLL kernel32.dll '(10.0.19041.0,10.0.19041.65535)'
& "$PSScriptRoot\syscheck.exe" DLL kernel32.dll '(10.0.19041.0,10.0.19041.65535)'
& "$PSScriptRoot\syscheck.exe" DLL com10.dll '(1.0.0.0,1.0.65535.65535)'
& "$PSScriptRoot\syscheck.exe" DLL kernel32.dll '(10.0.19041.0,10.0.19041.65535)'
$p = Start-Process -FilePath "$PSScriptRoot\syscheck.exe" -ArgumentList 'KB5034441' -Wait -PassThru
& "$PSScriptRoot\syscheck.exe" DLL kernel32.dll '(10.0.19041.0,10.0.19041.65535)'
