#include "tests/unit/test_support.h"

#include <cstdio>

namespace syscheck::testing {

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (const char16_t unit : text) {
    if (unit >= 0x20 && unit < 0x7F) {
      out.push_back(static_cast<char>(unit));
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
      out += escaped;
    }
  }
  return out;
}

std::string Narrow(const WideChar* text) {
  return text == nullptr ? "(null)" : Narrow(std::u16string(text));
}

ArgumentVector::ArgumentVector(std::initializer_list<std::u16string> arguments)
    : ArgumentVector(std::vector<std::u16string>(arguments)) {}

ArgumentVector::ArgumentVector(const std::vector<std::u16string>& arguments) {
  std::vector<std::u16string> all = {u"syscheck.exe"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  for (const std::u16string& argument : all) {
    std::vector<WideChar> units(argument.begin(), argument.end());
    units.push_back(u'\0');
    units.insert(units.end(), kGuardUnits, kGuard);
    storage_.push_back(std::move(units));
    lengths_.push_back(argument.size());
  }
  for (std::vector<WideChar>& units : storage_) {
    pointers_.push_back(units.data());
  }
  pointers_.push_back(nullptr);
}

std::u16string ArgumentVector::Text(std::size_t index) const {
  return std::u16string(storage_.at(index).data());
}

bool ArgumentVector::GuardsIntact() const {
  for (std::size_t i = 0; i < storage_.size(); ++i) {
    for (std::size_t g = 0; g < kGuardUnits; ++g) {
      if (storage_[i][lengths_[i] + 1 + g] != kGuard) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace syscheck::testing
