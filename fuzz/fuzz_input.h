#ifndef SYSCHECK_FUZZ_FUZZ_INPUT_H_
#define SYSCHECK_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// Takes values from the front of a fuzzer's input; past the end it gives
// zeros, so every input is a valid one.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint32_t U32() {
    std::uint32_t value = 0;
    const std::size_t n = Take(sizeof value);
    std::memcpy(&value, data_ + position_ - n, n);
    return value;
  }
  std::uint16_t U16() {
    std::uint16_t value = 0;
    const std::size_t n = Take(sizeof value);
    std::memcpy(&value, data_ + position_ - n, n);
    return value;
  }
  // The rest of the input as 16-bit units.
  std::u16string RestAsUnits() {
    std::u16string units;
    while (position_ + 1 < size_) units.push_back(static_cast<char16_t>(U16()));
    return units;
  }
  bool empty() const { return position_ >= size_; }

 private:
  std::size_t Take(std::size_t wanted) {
    const std::size_t n = wanted < size_ - position_ ? wanted : size_ - position_;
    position_ += n;
    return n;
  }
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// Stops the run with a report the fuzzer keeps as a crash.
#define FUZZ_CHECK(condition)                                             \
  do {                                                                    \
    if (!(condition)) {                                                   \
      __builtin_printf("check failed: %s (%s:%d)\n", #condition, __FILE__, \
                       __LINE__);                                         \
      std::abort();                                                       \
    }                                                                     \
  } while (false)

#endif  // SYSCHECK_FUZZ_FUZZ_INPUT_H_
