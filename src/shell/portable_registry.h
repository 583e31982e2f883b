#pragma once
// The registry on platforms without one: a text file per user in the user's configuration
// folder, holding keys and typed values (format in docs/settings-store.md). Every change
// rewrites the whole file atomically, so a crash never leaves half a store; a store that is a
// symbolic link stays one (its target is rewritten). A damaged file reads as an empty store, with
// one line on the error stream; it is left as it is until the next write replaces it, and that
// write happens only once the damaged bytes are kept beside it (registry.txt.damaged, then
// .damaged.2, ...: a later damaged store never overwrites an earlier copy).
//
// The system also reads two machine values that only Windows keeps in its registry: the login
// name (HKLM ...\Winlogon "DefaultUserName") and the documents folder (HKCU ...\Shell Folders
// "Personal"). The store answers them from the host unless the file holds values of its own.

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/registry_keys.h"
#include "shell/registry.h"

namespace rw {

// What the host says for the machine values.
struct PortableMachineValues {
  std::string loginName;        // the user's login name
  std::string documentsFolder;  // the user's documents folder, without trailing separator
};

inline constexpr const char* kPortableStoreFileName = "registry.txt";
inline constexpr std::uint64_t kMaxPortableStoreSize = 4ull * 1024 * 1024;
inline constexpr int kMaxDamagedCopies = 1000;

class PortableRegistry : public IRegistry {
 public:
  // Loads `folder`/registry.txt (`folder` is a host path; an empty one gives a store that keeps
  // nothing and whose writes fail). `errors` receives the one line about a damaged file.
  PortableRegistry(std::string folder, PortableMachineValues machine, std::ostream& errors);

  bool OpenKey(RootKey root, const std::string& key, bool create) override;
  std::optional<RegValue> GetValue(RootKey root, const std::string& key, const std::string& name) override;
  bool SetValue(RootKey root, const std::string& key, const std::string& name,
                const RegValue& value) override;

  const std::string& FilePath() const { return file_; }
  // Where the damaged store was kept before this store replaced it; empty when it did not.
  const std::string& DamagedCopy() const { return keptAs_; }

  // The store's text, and its parser (nullopt for a damaged text). Exposed for tests and tools.
  struct Value {
    std::string name;  // as first written; lookups ignore case
    RegValue value;
  };
  struct Key {
    RootKey root;
    std::string path;  // as first written; lookups ignore case
    std::vector<Value> values;
  };
  static std::string Format(const std::vector<Key>& keys);
  static std::optional<std::vector<Key>> Parse(std::string_view text);

 private:
  Key* Find(RootKey root, std::string_view path);
  bool KeyExists(RootKey root, std::string_view path) const;
  std::optional<RegValue> MachineValue(RootKey root, std::string_view path, std::string_view name) const;
  bool Save();
  bool KeepDamagedFile();

  std::string folder_;
  std::string file_;
  PortableMachineValues machine_;
  std::vector<Key> keys_;
  bool damaged_ = false;  // the file on disk did not parse; replaced at the first value written
  std::ostream& errors_;
  std::string keptAs_;
};

}  // namespace rw
