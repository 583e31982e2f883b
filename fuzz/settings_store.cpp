// The settings store's parser: a text that parses formats to a text that parses to the same
// keys and values, and formatting that gives the same text again.
#include <string_view>

#include "fuzz_support.h"
#include "shell/portable_registry.h"

namespace {

using rw::PortableRegistry;

bool SameKeys(const std::vector<PortableRegistry::Key>& a, const std::vector<PortableRegistry::Key>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].root != b[i].root || a[i].path != b[i].path || a[i].values.size() != b[i].values.size())
      return false;
    for (std::size_t j = 0; j < a[i].values.size(); ++j) {
      if (a[i].values[j].name != b[i].values[j].name || !(a[i].values[j].value == b[i].values[j].value))
        return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto keys = PortableRegistry::Parse(text);
  if (!keys) return 0;
  const std::string formatted = PortableRegistry::Format(*keys);
  const auto reread = PortableRegistry::Parse(formatted);
  RW_FUZZ_CHECK(reread.has_value());
  RW_FUZZ_CHECK(SameKeys(*reread, *keys));
  RW_FUZZ_CHECK(PortableRegistry::Format(*reread) == formatted);
  return 0;
}
