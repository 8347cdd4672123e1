// A stand-in for syscheck.exe, for the tests of --check only: it appends
// the command line it received (GetCommandLineW), as UTF-8, and a record
// separator (U+001E) to C:\syscheck-record.txt, and exits 0, so that a
// host script goes on to its next call. The tests compare each record
// with the command line that --check says the tool receives.
#include <windows.h>

#include <string>

int wmain() {
  const wchar_t* line = GetCommandLineW();
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return 1;
  std::string text(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line, -1, text.data(), bytes, nullptr, nullptr);
  text.back() = '\x1e';
  const HANDLE file = CreateFileW(L"C:\\syscheck-record.txt", FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return wrote ? 0 : 1;
}
