#include "support/path.h"

#include "support/bounded_string.h"

namespace syscheck {

bool AppendPathComponent(WideChar* path, std::uint32_t capacity, const WideChar* name) {
  return BoundedAppend(path, capacity, u"\\") == S_OK &&
         BoundedAppend(path, capacity, name) == S_OK;
}

}  // namespace syscheck
