// credtool.exe write TARGET [TYPE]   stores a credential (generic by default)
// credtool.exe list                  prints "TYPE TARGET" a line, in UTF-8
// credtool.exe clear                 deletes every credential of the user
// Fixtures for the end-to-end tests of the credential removal. Enumerates
// with flags 0, which every Windows and Wine accept.
#include <windows.h>
#include <wincred.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0,
                                        nullptr, nullptr);
  std::string out(bytes > 0 ? static_cast<size_t>(bytes) : 0, '\0');
  if (bytes > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr,
                        nullptr);
    out.pop_back();
  }
  return out;
}

int Write(const wchar_t* target, DWORD type) {
  static wchar_t user[] = L"fixture-user";
  static BYTE secret[] = {'f', 'i', 'x', 't', 'u', 'r', 'e'};
  std::wstring name = target;
  CREDENTIALW credential = {};
  credential.Type = type;
  credential.TargetName = name.data();
  credential.CredentialBlobSize = sizeof secret;
  credential.CredentialBlob = secret;
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  credential.UserName = user;
  if (!CredWriteW(&credential, 0)) {
    std::fprintf(stderr, "CredWriteW failed: %lu\n", GetLastError());
    return 1;
  }
  return 0;
}

template <typename Visit>
int ForEach(Visit visit) {
  DWORD count = 0;
  PCREDENTIALW* credentials = nullptr;
  if (!CredEnumerateW(nullptr, 0, &count, &credentials)) {
    // An empty store answers ERROR_NOT_FOUND.
    return GetLastError() == ERROR_NOT_FOUND ? 0 : 1;
  }
  for (DWORD i = 0; i < count; ++i) visit(*credentials[i]);
  CredFree(credentials);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 3 && std::wcscmp(argv[1], L"write") == 0) {
    const DWORD type = argc >= 4 ? std::wcstoul(argv[3], nullptr, 10)
                                 : CRED_TYPE_GENERIC;
    return Write(argv[2], type);
  }
  if (argc == 2 && std::wcscmp(argv[1], L"list") == 0) {
    return ForEach([](const CREDENTIALW& credential) {
      std::printf("%lu %s\n", credential.Type,
                  Utf8(credential.TargetName).c_str());
    });
  }
  if (argc == 2 && std::wcscmp(argv[1], L"clear") == 0) {
    return ForEach([](const CREDENTIALW& credential) {
      CredDeleteW(credential.TargetName, credential.Type, 0);
    });
  }
  std::fprintf(stderr, "usage: credtool write TARGET [TYPE] | list | clear\n");
  return 2;
}
