// The least program that asks WMI what syscheck's update form asks, with the
// same calls and values, linked against ole32 and oleaut32 directly.
// least_wmi.exe KB1234567: exit 0 when listed, 1 when not.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <wbemcli.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  wchar_t query[256];
  std::swprintf(query, 256, L"SELECT * FROM Win32_QuickFixEngineering WHERE HotFixId=\"%ls\"", argv[1]);
  HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(hr)) return hr;
  BSTR space = SysAllocString(L"ROOT\\CIMV2");
  BSTR language = SysAllocString(L"WQL");
  BSTR text = SysAllocString(query);
  IWbemLocator* locator = nullptr;
  IWbemServices* services = nullptr;
  IEnumWbemClassObject* enumerator = nullptr;
  IWbemClassObject* object = nullptr;
  hr = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                            RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  if (SUCCEEDED(hr)) hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IWbemLocator, reinterpret_cast<void**>(&locator));
  if (SUCCEEDED(hr)) hr = locator->ConnectServer(space, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services);
  if (SUCCEEDED(hr)) hr = CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                            RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE,
                                            nullptr, EOAC_NONE);
  if (SUCCEEDED(hr)) hr = services->ExecQuery(language, text, 0x30, nullptr, &enumerator);
  ULONG returned = 0;
  if (SUCCEEDED(hr)) hr = enumerator->Next(30000, 1, &object, &returned);
  SysFreeString(text);
  SysFreeString(language);
  SysFreeString(space);
  if (object) object->Release();
  if (enumerator) enumerator->Release();
  if (services) services->Release();
  if (locator) locator->Release();
  CoUninitialize();
  return hr;
}
