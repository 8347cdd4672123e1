#include "support/loaded_libraries.h"

#include <psapi.h>

#include <algorithm>
#include <cwctype>

namespace syscheck::e2e {
namespace {

constexpr DWORD kWatchTimeoutMs = 120000;

std::wstring LowerLeaf(std::wstring path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash != std::wstring::npos) path = path.substr(slash + 1);
  for (wchar_t& unit : path) unit = static_cast<wchar_t>(std::towlower(unit));
  return path;
}

// The file name of a library that a debug event reports: from its file
// handle where the system gives one, else from the loaded module.
std::wstring NameOf(HANDLE process, const LOAD_DLL_DEBUG_INFO& info) {
  wchar_t path[MAX_PATH + 1] = {};
  if (info.hFile != nullptr &&
      ::GetFinalPathNameByHandleW(info.hFile, path, MAX_PATH, FILE_NAME_NORMALIZED) > 0) {
    return LowerLeaf(path);
  }
  if (::GetModuleFileNameExW(process, static_cast<HMODULE>(info.lpBaseOfDll), path, MAX_PATH) > 0) {
    return LowerLeaf(path);
  }
  return L"";
}

void AddOnce(std::vector<std::wstring>& names, const std::wstring& name) {
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
    names.push_back(name);
  }
}

}  // namespace

WatchedRun WatchLibraryLoads(const std::wstring& command_line,
                             const std::wstring& current_directory) {
  WatchedRun run;
  std::wstring mutable_line = command_line;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(nullptr, mutable_line.data(), nullptr, nullptr, FALSE,
                        DEBUG_ONLY_THIS_PROCESS | CREATE_NO_WINDOW, nullptr,
                        current_directory.empty() ? nullptr : current_directory.c_str(), &startup,
                        &process)) {
    return run;
  }
  run.started = true;
  bool first_breakpoint_seen = false;
  for (;;) {
    DEBUG_EVENT event = {};
    if (!::WaitForDebugEvent(&event, kWatchTimeoutMs)) {
      ::TerminateProcess(process.hProcess, 1);
      break;
    }
    DWORD continue_status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile != nullptr) ::CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT: {
        const std::wstring name = NameOf(process.hProcess, event.u.LoadDll);
        AddOnce(first_breakpoint_seen ? run.loaded_by_the_run : run.before_first_instruction, name);
        if (event.u.LoadDll.hFile != nullptr) ::CloseHandle(event.u.LoadDll.hFile);
        break;
      }
      case EXCEPTION_DEBUG_EVENT:
        // The loader's breakpoint, once the program and the libraries of
        // its own imports are mapped and before its first instruction.
        if (!first_breakpoint_seen &&
            event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT) {
          first_breakpoint_seen = true;
        } else {
          continue_status = DBG_EXCEPTION_NOT_HANDLED;
        }
        break;
      default:
        break;
    }
    if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
      run.exit_code = event.u.ExitProcess.dwExitCode;
      ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
      break;
    }
    ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continue_status);
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return run;
}

}  // namespace syscheck::e2e
