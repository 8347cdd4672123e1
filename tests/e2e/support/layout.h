#ifndef SYSCHECK_TESTS_E2E_SUPPORT_LAYOUT_H_
#define SYSCHECK_TESTS_E2E_SUPPORT_LAYOUT_H_

// Where the suite finds what the windows-x86 build laid out beside it, and
// where it keeps its scratch files.

#include <string>

namespace syscheck::e2e {

// The folder of syscheck_e2e.exe, which holds syscheck.exe and the build's
// test helpers: fixtures\, planted\, tools\ and old-loader\.
std::wstring SuiteDirectory();

// `relative` below SuiteDirectory().
std::wstring BuildPath(const std::wstring& relative);

// A new, empty folder for one test's files, below %TEMP%.
std::wstring ScratchDirectory(const std::wstring& name);

// Removes every scratch folder of this run of the suite.
void RemoveScratchDirectories();

// Copies a file; false when it cannot. Paths may carry the \\?\ prefix.
bool CopyInto(const std::wstring& from, const std::wstring& to);

// Deletes a file that may not exist; false when it exists afterwards.
bool RemoveFile(const std::wstring& path);

// The last part of a path.
std::wstring LeafOf(const std::wstring& path);

}  // namespace syscheck::e2e

#endif  // SYSCHECK_TESTS_E2E_SUPPORT_LAYOUT_H_
