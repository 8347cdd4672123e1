#include "app/run_check.h"

#include "app/check_target.h"
#include "app/parse_command_line.h"
#include "checks/installed_update.h"
#include "checks/system_file_version.h"
#include "support/keyword.h"

namespace syscheck {
namespace {

// Leaves the COM apartment when the update query is done, whatever it
// returned.
class ComApartment {
 public:
  explicit ComApartment(Platform& platform) : platform_(platform) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() { platform_.CoUninitialize(); }

 private:
  Platform& platform_;
};

// The parser wrote "DLL" or "KB<number>", so the first three units tell
// the forms apart.
bool IsFileVersionTarget(const CheckTarget& target) {
  return BeginsWithKeyword(target.text, u"DLL");
}

}  // namespace

HRESULT RunCheck(std::int32_t count, WideChar* const* arguments,
                 Platform& platform) {
  CheckTarget target;  // written by the parser before anything reads it
  SYSCHECK_RETURN_IF_FAILED(ParseCommandLine(count, arguments, target, platform));
  if (IsFileVersionTarget(target)) {
    return CheckSystemFileVersion(platform, arguments, count);
  }
  SYSCHECK_RETURN_IF_FAILED(platform.CoInitializeEx());
  const ComApartment apartment(platform);
  return QueryInstalledUpdate(platform, target.text);
}

}  // namespace syscheck
