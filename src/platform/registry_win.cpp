/*
 * Implements the settings store over the Windows registry with ANSI calls. Each call opens its key
 * afresh under the root RootHandle maps to, and Key closes it on return, so no handle lives
 * between calls. Values read back as strings (REG_SZ, REG_EXPAND_SZ) or signed 32-bit integers
 * (REG_DWORD); integers are written as REG_DWORD and all else as REG_SZ.
 */
#include "platform/win32.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace rw {
namespace {

// Longest value the store reads; the system's own values are short paths and numbers.
constexpr DWORD kMaxValueBytes = 64 * 1024;

// CurrentUser and any value not listed map to HKEY_CURRENT_USER.
HKEY RootHandle(RootKey root) {
  switch (root) {
    case RootKey::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RootKey::CurrentConfig:
      return HKEY_CURRENT_CONFIG;
    case RootKey::DynData:
      return HKEY_DYN_DATA;
    case RootKey::Users:
      return HKEY_USERS;
    case RootKey::ClassesRoot:
      return HKEY_CLASSES_ROOT;
    case RootKey::CurrentUser:
      break;
  }
  return HKEY_CURRENT_USER;
}

// Owns an open key; closes it once.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (h_) RegCloseKey(h_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Hands the system the address to store the opened key in; the destructor closes whatever landed
  // there.
  HKEY* out() { return &h_; }
  HKEY get() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

class Win32Registry : public IRegistry {
 public:
  // Reports only whether the key exists or could be created; the handle closes again when k leaves
  // scope. With create set, a missing key is made non-volatile, so it persists.
  bool OpenKey(RootKey root, const std::string& key, bool create) override {
    Key k;
    if (create) {
      return RegCreateKeyExA(RootHandle(root), key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ,
                             nullptr, k.out(), nullptr) == ERROR_SUCCESS;
    }
    return RegOpenKeyExA(RootHandle(root), key.c_str(), 0, KEY_READ, k.out()) == ERROR_SUCCESS;
  }

  std::optional<RegValue> GetValue(RootKey root, const std::string& key, const std::string& name) override {
    Key k;
    if (RegOpenKeyExA(RootHandle(root), key.c_str(), 0, KEY_QUERY_VALUE, k.out()) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    DWORD type = 0;
    DWORD size = 0;
    // This first query passes no buffer and learns only the type and the size to allocate.
    if (RegQueryValueExA(k.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    if (size > kMaxValueBytes) return std::nullopt;
    std::vector<BYTE> data(size + 1, 0);  // room for a terminator the store may have left out
    DWORD got = size;
    if (RegQueryValueExA(k.get(), name.c_str(), nullptr, &type, data.data(), &got) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    if (got > size) return std::nullopt;
    switch (type) {
      case REG_SZ:
      case REG_EXPAND_SZ: {
        std::string text(reinterpret_cast<const char*>(data.data()), got);
        // Cuts at the first NUL: the stored count usually includes the terminator, and text with
        // embedded NULs keeps only its first part.
        if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
        return RegValue::String(std::move(text));
      }
      case REG_DWORD: {
        if (got != sizeof(DWORD)) return std::nullopt;
        DWORD v = 0;
        std::memcpy(&v, data.data(), sizeof v);
        // The 32 bits are reinterpreted as signed, so 0xFFFFFFFF comes back as -1.
        return RegValue::Integer(static_cast<std::int32_t>(v));
      }
      default:
        return std::nullopt;  // a type the system never writes
    }
  }

  bool SetValue(RootKey root, const std::string& key, const std::string& name,
                const RegValue& value) override {
    Key k;
    if (RegOpenKeyExA(RootHandle(root), key.c_str(), 0, KEY_SET_VALUE, k.out()) != ERROR_SUCCESS)
      return false;
    if (value.type == RegValue::Type::Integer) {
      // A negative number goes out as its two's-complement bits, so -1 is stored as 0xFFFFFFFF.
      const DWORD v = static_cast<DWORD>(value.number);
      return RegSetValueExA(k.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v),
                            sizeof v) == ERROR_SUCCESS;
    }
    // The size counts the terminating NUL, so "abc" is written as 4 bytes.
    return RegSetValueExA(k.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()),
                          static_cast<DWORD>(value.text.size() + 1)) == ERROR_SUCCESS;
  }
};

}  // namespace

std::unique_ptr<IRegistry> MakeWin32Registry() {
  return std::make_unique<Win32Registry>();
}

}  // namespace rw
