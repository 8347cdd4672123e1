#include "checks/system_file_version.h"

#include <cstring>
#include <limits>

#include "checks/version_range.h"
#include "support/path.h"

namespace syscheck {
namespace {

// The root block is a VS_FIXEDFILEINFO: 13 DWORDs, of which the third and
// fourth hold the file version.
constexpr std::uint32_t kFixedFileInfoBytes = 52;
constexpr std::size_t kFileVersionMsOffset = 8;
constexpr std::size_t kFileVersionLsOffset = 12;

// Owns the heap block that receives the version information.
class VersionBuffer {
 public:
  VersionBuffer(Platform& platform, std::size_t bytes)
      : platform_(platform), data_(platform.AllocateVersionBuffer(bytes)) {}
  VersionBuffer(const VersionBuffer&) = delete;
  VersionBuffer& operator=(const VersionBuffer&) = delete;
  ~VersionBuffer() {
    if (data_ != nullptr) {
      platform_.FreeVersionBuffer(data_);
    }
  }
  void* get() const { return data_; }

 private:
  Platform& platform_;
  void* data_;
};

std::uint32_t ReadDword(const void* block, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, static_cast<const unsigned char*>(block) + offset,
              sizeof value);
  return value;
}

// Builds "<system directory>\<file name>". False when the directory is not
// available or the whole path does not fit: a cut path could name another
// file, and the answer must be about the file that was asked for.
bool BuildSystemFilePath(Platform& platform, const WideChar* file_name,
                         WideChar (&path)[kSystemFilePathChars]) {
  return platform.GetSystemDirectoryW(path, kSystemFilePathChars) != 0 &&
         AppendPathComponent(path, kSystemFilePathChars, file_name);
}

// Reads the file version of `path`. E_FAIL when the file has no readable
// version, E_OUTOFMEMORY when the buffer cannot be allocated.
HRESULT ReadFileVersion(Platform& platform, const WideChar* path,
                        FileVersion& version) {
  const std::uint32_t size = platform.GetFileVersionInfoSizeW(path);
  // Room for size + 1 sixteen-bit units; computed wide, so that no size can
  // wrap it round to a small block.
  const std::uint64_t bytes = (std::uint64_t{size} + 1) * 2;
  if (bytes > std::numeric_limits<std::size_t>::max()) {
    return E_OUTOFMEMORY;
  }
  const VersionBuffer buffer(platform, static_cast<std::size_t>(bytes));
  if (buffer.get() == nullptr) {
    return E_OUTOFMEMORY;
  }
  if (!platform.GetFileVersionInfoW(path, size, buffer.get())) {
    return E_FAIL;
  }
  const void* block = nullptr;
  std::uint32_t length = 0;
  if (!platform.VerQueryValueW(buffer.get(), &block, &length) ||
      block == nullptr || length < kFixedFileInfoBytes) {
    // The resource is the file's own data: a short root block holds no
    // version we could read without reading past it.
    return E_FAIL;
  }
  const std::uint32_t ms = ReadDword(block, kFileVersionMsOffset);
  const std::uint32_t ls = ReadDword(block, kFileVersionLsOffset);
  version.parts = {static_cast<std::uint16_t>(ms >> 16),
                   static_cast<std::uint16_t>(ms & 0xFFFFu),
                   static_cast<std::uint16_t>(ls >> 16),
                   static_cast<std::uint16_t>(ls & 0xFFFFu)};
  return S_OK;
}

}  // namespace

HRESULT CheckSystemFileVersion(Platform& platform, WideChar* const* arguments,
                               std::int32_t count) {
  WideChar path[kSystemFilePathChars] = {};
  if (!BuildSystemFilePath(platform, arguments[2], path)) {
    return E_FAIL;
  }
  FileVersion version{};
  SYSCHECK_RETURN_IF_FAILED(ReadFileVersion(platform, path, version));
  for (std::int32_t i = 3; i < count; ++i) {
    VersionRange range{};
    if (ReadVersionRange(arguments[i], range) && RangeHolds(range, version)) {
      return S_OK;
    }
  }
  return E_FAIL;
}

}  // namespace syscheck
