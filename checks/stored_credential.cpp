#include "checks/stored_credential.h"

namespace syscheck {
namespace {

constexpr std::uint32_t kLastMajorVersionWithoutEnumerateAll = 5;

// Unit by unit, to the end of both: case, trailing text and trailing
// backslashes all make a different name.
bool IsStoredCredentialTarget(const WideChar* name) {
  if (name == nullptr) {
    return false;
  }
  const WideChar* expected = kStoredCredentialTarget;
  for (; *expected != u'\0'; ++expected, ++name) {
    if (*name != *expected) {
      return false;
    }
  }
  return *name == u'\0';
}

}  // namespace

void CredentialSearch::Release() {
  if (credentials_ != nullptr) {
    platform_.CredFree(credentials_);
  }
  credentials_ = nullptr;
  count_ = 0;
}

bool CredentialSearch::Enumerate() {
  Release();
  const std::uint32_t flags = enumerate_all_ ? CRED_ENUMERATE_ALL_CREDENTIALS : 0;
  return platform_.CredEnumerateW(flags, &count_, &credentials_);
}

bool SupportsEnumerateAll(Platform& platform) {
  std::uint32_t major = 0;
  return platform.GetVersionExW(&major) &&
         major > kLastMajorVersionWithoutEnumerateAll;
}

std::optional<CredentialView> FindStoredCredential(CredentialSearch& search) {
  if (!search.Enumerate() || search.count() == 0 ||
      search.credentials() == nullptr) {
    return std::nullopt;
  }
  for (std::uint32_t i = 0; i < search.count(); ++i) {
    const CredentialView credential = search.At(i);
    if (IsStoredCredentialTarget(credential.target_name)) {
      return credential;
    }
  }
  return std::nullopt;
}

void RemoveStoredCredential(Platform& platform) {
  CredentialSearch search(platform, SupportsEnumerateAll(platform));
  if (const std::optional<CredentialView> found = FindStoredCredential(search)) {
    platform.CredDeleteW(found->target_name, found->type);
  }
  // The array, which holds the target name just passed, is freed here, when
  // the search ends.
}

}  // namespace syscheck
