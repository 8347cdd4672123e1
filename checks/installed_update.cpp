#include "checks/installed_update.h"

#include "support/bounded_string.h"

namespace syscheck {
namespace {

constexpr const WideChar* kQueryFormat =
    u"SELECT * FROM Win32_QuickFixEngineering WHERE HotFixId=\"%s\"";

// Owns one COM string, made on construction and freed exactly once if it
// was made; get() is null when memory ran out.
class ScopedComString {
 public:
  ScopedComString(Platform& platform, const WideChar* text)
      : platform_(platform), string_(platform.SysAllocString(text)) {}
  ScopedComString(const ScopedComString&) = delete;
  ScopedComString& operator=(const ScopedComString&) = delete;
  ~ScopedComString() {
    if (string_ != nullptr) {
      platform_.SysFreeString(string_);
    }
  }

  ComString* get() const { return string_; }

 private:
  Platform& platform_;
  ComString* string_;
};

// Owns one interface pointer, null until a platform call fills it through
// Put(); released exactly once if it was filled.
template <typename Interface>
class ScopedComPtr {
 public:
  explicit ScopedComPtr(Platform& platform) : platform_(platform) {}
  ScopedComPtr(const ScopedComPtr&) = delete;
  ScopedComPtr& operator=(const ScopedComPtr&) = delete;
  ~ScopedComPtr() {
    if (pointer_ != nullptr) {
      platform_.Release(pointer_);
    }
  }

  Interface* get() const { return pointer_; }
  // The place for a platform call to fill; only while nothing is held.
  Interface** Put() { return &pointer_; }

 private:
  Platform& platform_;
  Interface* pointer_ = nullptr;
};

}  // namespace

HRESULT QueryInstalledUpdate(Platform& platform, const WideChar* target) {
  // Declared first, so they are released last and in reverse order: the
  // result object, the enumerator, the services, the locator.
  ScopedComPtr<WbemLocator> locator(platform);
  ScopedComPtr<WbemServices> services(platform);
  ScopedComPtr<WbemEnumerator> enumerator(platform);
  ScopedComPtr<WbemObject> object(platform);

  WideChar query_text[kQueryTextChars];
  SYSCHECK_RETURN_IF_FAILED(
      BoundedFormat(query_text, kQueryTextChars, kQueryFormat, {target}));

  // All strings are made before the first COM call, so running out of
  // memory here leaves no COM object behind. Each string is made only once
  // the one before it was, and the owners free those made in reverse order
  // when the function returns.
  const ScopedComString network_resource(platform, u"ROOT\\CIMV2");
  if (network_resource.get() == nullptr) {
    return E_OUTOFMEMORY;
  }
  const ScopedComString language(platform, u"WQL");
  if (language.get() == nullptr) {
    return E_OUTOFMEMORY;
  }
  const ScopedComString query(platform, query_text);
  if (query.get() == nullptr) {
    return E_OUTOFMEMORY;
  }

  SYSCHECK_RETURN_IF_FAILED(platform.CoInitializeSecurity());
  SYSCHECK_RETURN_IF_FAILED(platform.CoCreateInstance(locator.Put()));
  SYSCHECK_RETURN_IF_FAILED(platform.ConnectServer(
      locator.get(), network_resource.get(), services.Put()));
  SYSCHECK_RETURN_IF_FAILED(platform.CoSetProxyBlanket(services.get()));
  SYSCHECK_RETURN_IF_FAILED(platform.ExecQuery(services.get(), language.get(),
                                               query.get(), kQueryFlags,
                                               enumerator.Put()));
  // Only whether an instance arrives matters: neither the count nor the
  // object is read, and the wait's code is the answer.
  std::uint32_t returned = 0;
  return platform.Next(enumerator.get(), kFirstInstanceTimeoutMs, 1,
                       object.Put(), &returned);
}

}  // namespace syscheck
