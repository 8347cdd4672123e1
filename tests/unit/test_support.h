#ifndef SYSCHECK_TESTS_UNIT_TEST_SUPPORT_H_
#define SYSCHECK_TESTS_UNIT_TEST_SUPPORT_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/wide_char.h"

namespace syscheck::testing {

// Readable form of a wide string for assertion messages: ASCII as is, other
// units as \uXXXX.
std::string Narrow(const std::u16string& text);
std::string Narrow(const WideChar* text);

// A mutable argument vector as the runtime hands it over: element 0 is the
// program name, a null element follows the last. Each argument is followed
// in its storage by guard units, so writes past its terminator show.
class ArgumentVector {
 public:
  ArgumentVector(std::initializer_list<std::u16string> arguments);
  explicit ArgumentVector(const std::vector<std::u16string>& arguments);
  ArgumentVector(const ArgumentVector&) = delete;
  ArgumentVector& operator=(const ArgumentVector&) = delete;

  std::int32_t count() const { return static_cast<std::int32_t>(pointers_.size()) - 1; }
  WideChar* const* data() { return pointers_.data(); }
  // The text of element `index` as it now reads, up to its first NUL.
  std::u16string Text(std::size_t index) const;
  // True when no unit after any argument's original terminator changed.
  bool GuardsIntact() const;

 private:
  static constexpr WideChar kGuard = u'\uFEFE';
  static constexpr std::size_t kGuardUnits = 4;
  std::vector<std::vector<WideChar>> storage_;
  std::vector<std::size_t> lengths_;
  std::vector<WideChar*> pointers_;
};

}  // namespace syscheck::testing

#endif  // SYSCHECK_TESTS_UNIT_TEST_SUPPORT_H_
