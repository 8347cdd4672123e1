#include "support/layout.h"

#include <windows.h>

#include <vector>

namespace syscheck::e2e {
namespace {

void RemoveTree(const std::wstring& directory) {
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW((directory + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = directory + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(directory.c_str());
}

std::wstring ScratchRoot() {
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  return std::wstring(temp) + L"syscheck-e2e-" + std::to_wstring(::GetCurrentProcessId());
}

}  // namespace

std::wstring SuiteDirectory() {
  std::vector<wchar_t> path(32768);
  const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::wstring module(path.data(), length);
  return module.substr(0, module.find_last_of(L'\\'));
}

std::wstring BuildPath(const std::wstring& relative) {
  return SuiteDirectory() + L"\\" + relative;
}

std::wstring ScratchDirectory(const std::wstring& name) {
  const std::wstring root = ScratchRoot();
  ::CreateDirectoryW(root.c_str(), nullptr);
  const std::wstring directory = root + L"\\" + name;
  RemoveTree(directory);
  ::CreateDirectoryW(directory.c_str(), nullptr);
  return directory;
}

void RemoveScratchDirectories() { RemoveTree(ScratchRoot()); }

bool CopyInto(const std::wstring& from, const std::wstring& to) {
  return ::CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
}

bool RemoveFile(const std::wstring& path) {
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(path.c_str());
  return ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

std::wstring LeafOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace syscheck::e2e
