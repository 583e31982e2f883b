#include "platform/win32.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace rw {
namespace {

// All process access rights as Windows defined them before Vista.
constexpr DWORD kProcessAllAccess = 0x1F0FFF;
constexpr DWORD kPathChars = 261;

// Owns a process handle; closes it once.
class ProcessHandle {
 public:
  explicit ProcessHandle(HANDLE h) : h_(h) {}
  ~ProcessHandle() {
    if (h_) CloseHandle(h_);
  }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

HWND FindGameWindow() {
  return FindWindowA(std::string(kGameWindowClass).c_str(), std::string(kGameWindowTitle).c_str());
}

HANDLE OpenGameProcessHandle() {
  const HWND window = FindGameWindow();
  if (!window) return nullptr;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == 0) return nullptr;
  return ::OpenProcess(kProcessAllAccess, FALSE, pid);
}

bool Readable(DWORD protect) {
  if (protect & (PAGE_GUARD | PAGE_NOACCESS)) return false;
  return (protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                     PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

// How many bytes from `address` on (at most `size`) lie in committed readable memory, walking
// the regions that follow one another. Bounded by the span: every step moves past one region.
std::size_t ReadableLength(HANDLE process, std::uintptr_t address, std::size_t size) {
  std::size_t length = 0;
  while (length < size) {
    MEMORY_BASIC_INFORMATION info{};
    const auto at = address + length;
    if (VirtualQueryEx(process, reinterpret_cast<LPCVOID>(at), &info, sizeof info) != sizeof info) break;
    if (info.State != MEM_COMMIT || !Readable(info.Protect)) break;
    const auto regionEnd = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
    if (regionEnd <= at) break;
    length += std::min<std::size_t>(regionEnd - at, size - length);
  }
  return length;
}

class Win32GameProcess : public IGameProcess {
 public:
  explicit Win32GameProcess(HANDLE h) : handle_(h) {}

  // ReadProcessMemory reads all or nothing: a span that runs into unmapped memory fails as a
  // whole. The readers need the bytes that are there (the summary reader stops at the first
  // record it cannot read whole), so after a failed read the span is cut at the end of the
  // readable memory and that prefix is read; its count is what the platform reported for it.
  std::size_t Read(std::uint32_t address, std::span<std::uint8_t> out) override {
    if (out.empty()) return 0;
    SIZE_T got = 0;
    const auto* from = reinterpret_cast<LPCVOID>(static_cast<std::uintptr_t>(address));
    ReadProcessMemory(handle_.get(), from, out.data(), out.size(), &got);
    if (got >= out.size()) return out.size();
    const std::size_t readable = ReadableLength(handle_.get(), address, out.size());
    if (readable <= got) return got;
    SIZE_T prefix = 0;
    ReadProcessMemory(handle_.get(), from, out.data(), readable, &prefix);
    return std::max<std::size_t>(got, prefix);
  }

 private:
  ProcessHandle handle_;
};

// PSAPI.dll, loaded by name and bound at first use; kept for the program's lifetime.
class Psapi {
 public:
  using EnumModules = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, LPDWORD);
  using ModuleFileName = DWORD(WINAPI*)(HANDLE, HMODULE, LPSTR, DWORD);

  static Psapi& Get() {
    static Psapi instance;
    return instance;
  }
  BOOL EnumProcessModules(HANDLE p, HMODULE* m, DWORD cb, LPDWORD needed) const {
    return enum_ ? enum_(p, m, cb, needed) : FALSE;
  }
  DWORD GetModuleFileNameExA(HANDLE p, HMODULE m, LPSTR buf, DWORD size) const {
    return name_ ? name_(p, m, buf, size) : 0;
  }

 private:
  Psapi() {
    const HMODULE lib = LoadLibraryA("PSAPI.dll");
    if (!lib) return;
    // GetProcAddress gives a generic function pointer; these are the functions' documented types.
    enum_ = reinterpret_cast<EnumModules>(reinterpret_cast<void*>(GetProcAddress(lib, "EnumProcessModules")));
    name_ = reinterpret_cast<ModuleFileName>(
        reinterpret_cast<void*>(GetProcAddress(lib, "GetModuleFileNameExA")));
    if (!enum_ || !name_) enum_ = nullptr, name_ = nullptr;
  }
  EnumModules enum_ = nullptr;
  ModuleFileName name_ = nullptr;
};

class Win32GameLink : public IGameLink {
 public:
  explicit Win32GameLink(bool win9x) : win9x_(win9x) {}

  bool WindowExists(std::string_view windowClass, std::string_view title) override {
    return FindWindowA(std::string(windowClass).c_str(), std::string(title).c_str()) != nullptr;
  }

  std::unique_ptr<IGameProcess> OpenProcess() override {
    const HANDLE h = OpenGameProcessHandle();
    if (!h) return nullptr;
    return std::make_unique<Win32GameProcess>(h);
  }

  std::optional<std::string> ExecutablePath() override {
    char path[kPathChars] = {};
    if (win9x_) {
      const HWND window = FindGameWindow();
      if (!window || GetWindowModuleFileNameA(window, path, kPathChars) == 0) return std::nullopt;
    } else {
      const ProcessHandle process(OpenGameProcessHandle());
      if (!process.get()) return std::nullopt;
      HMODULE first = nullptr;
      DWORD needed = 0;
      const Psapi& psapi = Psapi::Get();
      if (!psapi.EnumProcessModules(process.get(), &first, sizeof first, &needed)) return std::nullopt;
      if (psapi.GetModuleFileNameExA(process.get(), first, path, kPathChars) == 0) return std::nullopt;
    }
    path[kPathChars - 1] = '\0';
    return std::string(path);
  }

 private:
  bool win9x_;
};

}  // namespace

bool IsWin9xFamily() {
  // GetVersionExA is deprecated for version numbers, but the platform identifier it reports is
  // exactly what tells the 9x family (1) from the NT family.
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExA(&info)) return false;
#pragma GCC diagnostic pop
  return info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

std::unique_ptr<IGameLink> MakeWin32GameLink(bool win9x) {
  return std::make_unique<Win32GameLink>(win9x);
}

}  // namespace rw
