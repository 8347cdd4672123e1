// core_range_oracle: answers file-version command lines with the core's own
// RunCheck (the parser, the range reader and the range test) over the
// recording fake platform, whose file has the version that each line names.
// Reads lines "MAJOR.MINOR.BUILD.REVISION<TAB>WORD<TAB>WORD...", the words
// being syscheck's arguments after the program name, and prints for each
// the result code as 0xXXXXXXXX. A driver (ranges_against_core.py) feeds it
// the helper's output in bulk: one process for every case.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_check.h"
#include "tests/unit/fake_platform.h"
#include "tests/unit/test_support.h"

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
    unsigned parts[4] = {};
    if (fields.empty() ||
        std::sscanf(fields[0].c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]) != 4) {
      std::cerr << "core_range_oracle: not a version: " << line << "\n";
      return 2;
    }
    std::vector<std::u16string> arguments;  // ArgumentVector adds the program name
    for (std::size_t i = 1; i < fields.size(); ++i) {
      arguments.emplace_back(fields[i].begin(), fields[i].end());  // the words are ASCII
    }
    syscheck::testing::FakePlatform platform;
    platform.SetFileVersion(static_cast<std::uint16_t>(parts[0]), static_cast<std::uint16_t>(parts[1]),
                            static_cast<std::uint16_t>(parts[2]), static_cast<std::uint16_t>(parts[3]));
    syscheck::testing::ArgumentVector vector(arguments);
    const syscheck::HRESULT result = syscheck::RunCheck(vector.count(), vector.data(), platform);
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
    std::cout << text << "\n";
  }
  return 0;
}
