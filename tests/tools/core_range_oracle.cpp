// core_range_oracle: answers file-version command lines with the core's own
// RunCheck (the parser, the range reader and the range test) over the
// recording fake platform, whose file has the version that each line names.
// Reads lines "MAJOR.MINOR.BUILD.REVISION<TAB>WORD<TAB>WORD...", the words
// being syscheck's arguments after the program name, and prints for each
// the result code as 0xXXXXXXXX. The words are UTF-8 (digits of other
// scripts among them), handed to the core as UTF-16. A driver
// (ranges_against_core.py) feeds it the helper's output in bulk: one
// process for every case.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_check.h"
#include "tests/unit/fake_platform.h"
#include "tests/unit/test_support.h"

namespace {

// UTF-8 to UTF-16 for well-formed input (the drivers write it from Python
// strings), code points past U+FFFF as surrogate pairs.
std::u16string Utf16(const std::string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    std::uint32_t code = extra == 0 ? lead : lead & (0x3Fu >> extra);
    for (std::size_t k = 1; k <= extra && i + k < text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += extra + 1;
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

}  // namespace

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
      arguments.push_back(Utf16(fields[i]));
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
