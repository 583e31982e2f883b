#include <windows.h>

#include <shellapi.h>  // after windows.h, which it needs

#include "platform/win32.h"

namespace rw {
namespace {

class Win32Shell : public IShell {
 public:
  bool Open(const std::string& target) override {
    const HINSTANCE r = ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Values above 32 mean success (the documented contract of the return value).
    return reinterpret_cast<INT_PTR>(r) > 32;
  }
};

}  // namespace

std::unique_ptr<IShell> MakeWin32Shell() {
  return std::make_unique<Win32Shell>();
}

void Win32Beep() {
  MessageBeep(MB_OK);
}

}  // namespace rw
