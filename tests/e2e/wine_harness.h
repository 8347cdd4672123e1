#ifndef SYSCHECK_TESTS_E2E_WINE_HARNESS_H_
#define SYSCHECK_TESTS_E2E_WINE_HARNESS_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace syscheck::e2e {

// What one run of a Windows program reported through the runner.
struct RunResult {
  std::uint32_t exit_code = 0;
  std::uint64_t output_bytes = 0;  // what the program printed, stdout and stderr
  std::string runner_output;       // the runner's own report, for messages
};

// One row of an answer table: the tool's arguments and the exit code they
// must end with.
struct ExpectedAnswer {
  std::vector<std::u16string> arguments;
  std::uint32_t exit_code;
};

// Runs the Windows build's programs under Wine in the test prefix that
// prepare_prefix.sh laid out. The paths are the build's own.
class Wine {
 public:
  Wine();

  // The full path of syscheck.exe, in Windows form.
  std::u16string SyscheckPath() const;
  // Runs `program` (a Windows path) with `arguments`, quoted as the C
  // runtime reads them back.
  RunResult Run(const std::u16string& program,
                const std::vector<std::u16string>& arguments) const;
  // Runs syscheck.exe with `arguments`.
  RunResult Syscheck(const std::vector<std::u16string>& arguments) const;
  // Runs a raw command line, exactly as given.
  RunResult RunCommandLine(const std::u16string& command_line) const;
  // Runs one of the helpers in tools/ with arguments that need no quoting
  // and returns what it printed; fails the test when it does not exit 0.
  std::string Tool(const std::string& name, const std::vector<std::string>& arguments) const;

  // The prefix's credential store, through credtool.exe: cleared, one
  // credential written (type 1 is generic), and "TYPE TARGET" for each
  // stored credential, sorted.
  void ClearCredentials() const;
  void StoreCredential(const std::string& target, const std::string& type = "1") const;
  std::vector<std::string> StoredCredentials() const;

  // Makes Wine prefer a DLL found beside the program to its own for these
  // libraries, as Windows does for libraries not on its known list.
  void PreferDllsBesideTheProgram(const std::vector<std::string>& libraries) const;

  // The system directory of a 32-bit process, as Windows and as Unix see it.
  std::u16string SystemDirectory() const;
  std::filesystem::path SystemDirectoryOnUnix() const;

  // A Windows path for a Unix path, through the Z: drive.
  static std::u16string WindowsPath(const std::filesystem::path& unix_path);
  // A fresh folder for one test's files.
  std::filesystem::path ScratchDirectory(const std::string& name) const;

  const std::filesystem::path& windows_build() const { return windows_build_; }

 private:
  std::string Capture(const std::vector<std::string>& argv, int* status) const;

  std::filesystem::path windows_build_;
  std::filesystem::path prefix_;
  std::filesystem::path scratch_;
};

// Quotes one argument so that the C runtime's parser gives it back intact.
std::u16string QuoteArgument(const std::u16string& argument);

// An argument list for assertion messages: each argument in brackets,
// units outside ASCII as "?".
std::string Describe(const std::vector<std::u16string>& arguments);

// Expects a run that ended with `exit_code` and printed nothing.
void ExpectSilentExit(const RunResult& result, std::uint32_t exit_code);

std::u16string Utf16(const std::string& ascii);
std::string Hex(std::uint32_t value);

}  // namespace syscheck::e2e

#endif  // SYSCHECK_TESTS_E2E_WINE_HARNESS_H_
