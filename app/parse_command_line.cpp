#include "app/parse_command_line.h"

#include "checks/stored_credential.h"
#include "support/bounded_string.h"
#include "support/keyword.h"
#include "support/parse_decimal.h"

namespace syscheck {
namespace {

HRESULT ParseFileVersionForm(std::int32_t count, WideChar* const* arguments,
                             CheckTarget& target) {
  std::uint32_t length = 0;
  SYSCHECK_RETURN_IF_FAILED(BoundedLength(arguments[1], MaxStringChars, &length));
  if (!IsKeyword(arguments[1], length, u"DLL")) {
    return E_INVALIDARG;
  }
  // arguments[2], the file name, belongs to the version check.
  for (std::int32_t i = 3; i < count; ++i) {
    WideChar* range = arguments[i];
    SYSCHECK_RETURN_IF_FAILED(BoundedLength(range, MaxStringChars, &length));
    // An empty argument fails the first test (its unit 0 is the NUL), and
    // a lone "(" the second, so length - 2 below never wraps.
    if (range[0] != u'(' || range[length - 1] != u')') {
      return E_INVALIDARG;
    }
    // Shift the text between the parentheses one unit to the front.
    SYSCHECK_RETURN_IF_FAILED(
        BoundedCopyN(range, MaxStringChars, range + 1, length - 2));
  }
  return BoundedFormat(target.text, kCheckTargetChars, u"DLL");
}

HRESULT ParseUpdateForm(std::int32_t count, WideChar* const* arguments,
                        CheckTarget& target, Platform& platform) {
  std::uint32_t length = 0;
  SYSCHECK_RETURN_IF_FAILED(BoundedLength(arguments[1], MaxStringChars, &length));
  const WideChar* update = arguments[1];
  if (length < 3 || !BeginsWithKeyword(update, u"KB")) {
    return E_INVALIDARG;
  }
  if (count == 3) {
    SYSCHECK_RETURN_IF_FAILED(BoundedLength(arguments[2], MaxStringChars, &length));
    if (IsKeyword(arguments[2], length, u"NPC")) {
      RemoveStoredCredential(platform);
    }
  }
  return BoundedFormat(target.text, kCheckTargetChars, u"KB%d",
                       {ParseDecimal(update + 2)});
}

}  // namespace

HRESULT ParseCommandLine(std::int32_t count, WideChar* const* arguments,
                         CheckTarget& target, Platform& platform) {
  if (count < 2) {
    return E_INVALIDARG;
  }
  if (count >= 4) {
    return ParseFileVersionForm(count, arguments, target);
  }
  return ParseUpdateForm(count, arguments, target, platform);
}

}  // namespace syscheck
