#include "tests/e2e/wine_harness.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace syscheck::e2e {
namespace {

// Every Wine that the tests start runs in the test prefix, quietly, and
// without the .NET and HTML engines, which a fresh prefix would offer to
// download.
void SetWineEnvironment() {
  ::setenv("WINEPREFIX", SYSCHECK_E2E_PREFIX, 1);
  ::setenv("WINEDEBUG", "-all", 1);
  ::setenv("WINEDLLOVERRIDES", "mscoree=;mshtml=", 1);
}

std::string Ascii(const std::u16string& text) {
  std::string out;
  for (const char16_t unit : text) out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  return out;
}

}  // namespace

std::u16string Utf16(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

std::string Describe(const std::vector<std::u16string>& arguments) {
  std::string out;
  for (const std::u16string& argument : arguments) out += "[" + Ascii(argument) + "]";
  return out.empty() ? "(no arguments)" : out;
}

void ExpectSilentExit(const RunResult& result, std::uint32_t exit_code) {
  EXPECT_EQ(Hex(result.exit_code), Hex(exit_code));
  EXPECT_EQ(result.output_bytes, 0u) << "the tool printed something";
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

std::u16string QuoteArgument(const std::u16string& argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string::npos) {
    return argument;
  }
  std::u16string quoted = u"\"";
  std::size_t backslashes = 0;
  for (const char16_t unit : argument) {
    if (unit == u'\\') {
      ++backslashes;
      continue;
    }
    if (unit == u'"') {
      // Backslashes before a quote are escaped, and so is the quote.
      quoted.append(backslashes * 2 + 1, u'\\');
    } else {
      quoted.append(backslashes, u'\\');
    }
    backslashes = 0;
    quoted.push_back(unit);
  }
  // Backslashes before the closing quote are escaped.
  quoted.append(backslashes * 2, u'\\');
  quoted.push_back(u'"');
  return quoted;
}

void Wine::PreferDllsBesideTheProgram(const std::vector<std::string>& libraries) const {
  std::string overrides = "mscoree=;mshtml=";
  for (const std::string& library : libraries) overrides += ";" + library + "=n,b";
  ::setenv("WINEDLLOVERRIDES", overrides.c_str(), 1);
}

Wine::Wine()
    : windows_build_(SYSCHECK_WINDOWS_BUILD_DIR),
      prefix_(SYSCHECK_E2E_PREFIX),
      scratch_(SYSCHECK_E2E_SCRATCH) {
  SetWineEnvironment();
}

std::u16string Wine::WindowsPath(const std::filesystem::path& unix_path) {
  std::u16string path = u"Z:";
  for (const char c : std::filesystem::absolute(unix_path).string()) {
    path.push_back(c == '/' ? u'\\' : static_cast<char16_t>(static_cast<unsigned char>(c)));
  }
  return path;
}

std::u16string Wine::SyscheckPath() const {
  return WindowsPath(windows_build_ / "syscheck.exe");
}

std::filesystem::path Wine::ScratchDirectory(const std::string& name) const {
  const std::filesystem::path directory =
      scratch_ / (name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  return directory;
}

std::string Wine::Capture(const std::vector<std::string>& argv, int* status) const {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  pid_t child = 0;
  const int spawned =
      posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (spawned != 0) {
    ::close(pipe_ends[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  std::string output;
  char chunk[4096];
  ssize_t got = 0;
  while ((got = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0) {
    output.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return output;
}

RunResult Wine::RunCommandLine(const std::u16string& command_line) const {
  // The command line travels in a file, so that no shell or Wine quoting
  // stands between the test and the program.
  const std::filesystem::path line_file = ScratchDirectory("line") / "command-line.bin";
  {
    std::ofstream out(line_file, std::ios::binary);
    for (const char16_t unit : command_line) {
      out.put(static_cast<char>(unit & 0xFF));
      out.put(static_cast<char>(unit >> 8));
    }
  }
  int status = 0;
  RunResult result;
  result.runner_output = Capture({"wine", (windows_build_ / "tools" / "runner.exe").string(),
                                  "--line-file", Ascii(WindowsPath(line_file))},
                                 &status);
  unsigned int exit_code = 0;
  unsigned long long output_bytes = 0;
  if (status != 0 || std::sscanf(result.runner_output.c_str(), "exit=0x%X output=%llu",
                                 &exit_code, &output_bytes) != 2) {
    ADD_FAILURE() << "runner failed (" << status << "): " << result.runner_output;
    result.exit_code = 0xDEADBEEF;
    return result;
  }
  result.exit_code = exit_code;
  result.output_bytes = output_bytes;
  return result;
}

RunResult Wine::Run(const std::u16string& program,
                    const std::vector<std::u16string>& arguments) const {
  std::u16string line = QuoteArgument(program);
  for (const std::u16string& argument : arguments) line += u" " + QuoteArgument(argument);
  return RunCommandLine(line);
}

RunResult Wine::Syscheck(const std::vector<std::u16string>& arguments) const {
  return Run(SyscheckPath(), arguments);
}

std::string Wine::Tool(const std::string& name, const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv = {"wine", (windows_build_ / "tools" / (name + ".exe")).string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  int status = 0;
  std::string output = Capture(argv, &status);
  EXPECT_EQ(status, 0) << name << " failed: " << output;
  return output;
}

void Wine::ClearCredentials() const { Tool("credtool", {"clear"}); }

void Wine::StoreCredential(const std::string& target, const std::string& type) const {
  Tool("credtool", {"write", target, type});
}

std::vector<std::string> Wine::StoredCredentials() const {
  std::istringstream lines(Tool("credtool", {"list"}));
  std::vector<std::string> stored;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) stored.push_back(line);
  }
  std::sort(stored.begin(), stored.end());
  return stored;
}

std::u16string Wine::SystemDirectory() const {
  std::string path = Tool("runner", {"--system-directory"});
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return Utf16(path);
}

std::filesystem::path Wine::SystemDirectoryOnUnix() const {
  const std::filesystem::path wow64 = prefix_ / "drive_c" / "windows" / "syswow64";
  return std::filesystem::exists(wow64) ? wow64 : prefix_ / "drive_c" / "windows" / "system32";
}

}  // namespace syscheck::e2e
