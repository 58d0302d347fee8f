// INI files, the registry and window classes of the common functions.
#include <algorithm>
#include <string>

#include "foundation/system/cf_system.h"
#include "foundation/system/native_path.h"
#include "platform/desktop/images.h"
#include "platform/desktop/surface.h"
#include "platform/desktop/window.h"
#include "platform/os/ini.h"
#include "platform/os/registry.h"

namespace merovane {
namespace {

namespace desktop = platform::desktop;
namespace registry = platform::os::registry;

constexpr int kErrorFileNotFound = 2;

}  // namespace

bool cfReadIni(const char* pIniPath, const char* pSection, const char* pKey, char* pBuf,
               uint32_t ulSize) {
  std::string path;
  if (pBuf == nullptr || ulSize == 0 || !cf_detail::NativeOf(pIniPath, &path)) return false;
  return platform::os::GetPrivateProfileString(pSection, pKey, "", pBuf, ulSize, path) > 0;
}

bool cfWriteIni(const char* pIniPath, const char* pSection, const char* pKey, const char* pData) {
  std::string path;
  return cf_detail::NativeOf(pIniPath, &path) &&
         platform::os::WritePrivateProfileString(pSection, pKey, pData, path);
}

int cfGetRegistryInfo(const char* pRegistryPath, const char* pSubKey, char* pBuf, int iBufSize) {
  if (pRegistryPath == nullptr || pSubKey == nullptr || pBuf == nullptr || iBufSize <= 0) {
    return -1;
  }
  registry::Value value;
  if (registry::ReadValue(pRegistryPath, pSubKey, &value) != registry::Lookup::kFound) {
    return -kErrorFileNotFound;
  }
  // A string's data carries its terminator.
  if (value.type == registry::ValueType::kString) value.data.push_back('\0');
  if (value.data.size() > static_cast<size_t>(iBufSize)) return static_cast<int>(value.data.size());
  std::copy(value.data.begin(), value.data.end(), pBuf);
  return 0;
}

bool cfRegister(HINSTANCE hInstance, const char* pClass, WNDPROC WndProc, uint8_t byType) {
  if (pClass == nullptr) return false;
  desktop::WindowClass window_class;
  window_class.name = pClass;
  window_class.instance = hInstance;
  window_class.style = desktop::CS_DBLCLKS;
  window_class.procedure = WndProc;
  window_class.icon = desktop::LoadIconImage(hInstance, 1, nullptr, {});
  window_class.small_icon = desktop::LoadIconImage(hInstance, 1, nullptr, {16, 16});
  switch (byType) {
    case 1: window_class.background = desktop::Background::kHollow; break;
    case 2: window_class.background = desktop::Background::kWhite; break;
    case 3: window_class.background = desktop::Background::kBlack; break;
    default: window_class.background = desktop::Background::kButtonFace; break;
  }
  if (desktop::RegisterWindowClass(window_class)) return true;
  desktop::DeleteIcon(window_class.icon);
  desktop::DeleteIcon(window_class.small_icon);
  return false;
}

bool cfUnRegister(HINSTANCE hInstance, const char* pClass) {
  if (pClass == nullptr) return false;
  desktop::WindowClass window_class;
  if (!desktop::FindWindowClass(pClass, hInstance, &window_class) ||
      !desktop::UnregisterWindowClass(pClass, hInstance)) {
    return false;
  }
  desktop::DeleteIcon(window_class.icon);
  desktop::DeleteIcon(window_class.small_icon);
  return true;
}

}  // namespace merovane
