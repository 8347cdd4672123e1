#include "app/parse_command_line.h"

#include "checks/stored_credential.h"
#include "support/bounded_string.h"
#include "support/parse_decimal.h"

namespace syscheck {
namespace {

HRESULT ParseFileVersionForm(std::int32_t count, WideChar* const* arguments,
                             CheckTarget& target) {
  std::uint32_t length = 0;
  SYSCHECK_RETURN_IF_FAILED(BoundedLength(arguments[1], MaxStringChars, &length));
  const WideChar* keyword = arguments[1];
  if (length != 3 || keyword[0] != u'D' || keyword[1] != u'L' ||
      keyword[2] != u'L') {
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

bool IsNpcKeyword(const WideChar* text, std::uint32_t length) {
  return length == 3 && text[0] == u'N' && text[1] == u'P' && text[2] == u'C';
}

HRESULT ParseUpdateForm(std::int32_t count, WideChar* const* arguments,
                        CheckTarget& target, Platform& platform) {
  std::uint32_t length = 0;
  SYSCHECK_RETURN_IF_FAILED(BoundedLength(arguments[1], MaxStringChars, &length));
  const WideChar* update = arguments[1];
  if (length < 3 || update[0] != u'K' || update[1] != u'B') {
    return E_INVALIDARG;
  }
  if (count == 3) {
    SYSCHECK_RETURN_IF_FAILED(BoundedLength(arguments[2], MaxStringChars, &length));
    if (IsNpcKeyword(arguments[2], length)) {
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
