// The floor: a program built exactly as syscheck.exe is, that does nothing.
// Its run time is the cost of starting a process.
int wmain() { return 0; }
