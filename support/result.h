#ifndef SYSCHECK_SUPPORT_RESULT_H_
#define SYSCHECK_SUPPORT_RESULT_H_

#include <cstdint>

// Windows' headers define S_OK, E_FAIL and friends as macros. Translation
// units that include <windows.h> must include this header first; after that
// the macros stand for the same values.

namespace syscheck {

// The tool's result code: a signed 32-bit value whose bit pattern becomes the
// process exit status. Zero and positive values are successes, negative
// values failures; only 0 answers yes.
using HRESULT = std::int32_t;

// Only the codes that the tool itself makes. The others of its answers
// (S_FALSE and WBEM_S_FALSE, 1; WBEM_S_TIMEDOUT, 0x40004; the platform's
// failures) are handed on from the platform's calls unchanged.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
// ERROR_INSUFFICIENT_BUFFER (122) in result-code form.
inline constexpr HRESULT E_INSUFFICIENT_BUFFER = static_cast<HRESULT>(0x8007007Au);

constexpr bool Failed(HRESULT result) { return result < 0; }

}  // namespace syscheck

// Returns the result of `expression` from the calling function when it is a
// failure. The expression is evaluated exactly once.
#define SYSCHECK_RETURN_IF_FAILED(expression)                 \
  do {                                                        \
    const ::syscheck::HRESULT syscheck_result_ = (expression); \
    if (::syscheck::Failed(syscheck_result_)) {               \
      return syscheck_result_;                                \
    }                                                         \
  } while (false)

#endif  // SYSCHECK_SUPPORT_RESULT_H_
