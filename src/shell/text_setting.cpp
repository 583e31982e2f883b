/*
 * Reads and writes the integer TextCodePage setting in the current user's settings key, falling
 * back to kDefaultTextCodePage on read and refusing unknown code pages on write.
 */
#include "shell/text_setting.h"

#include "common/registry_keys.h"

namespace rw {

int ReadTextCodePageSetting(IRegistry& reg, std::string* problem) {
  const auto v = reg.GetValue(RootKey::CurrentUser, kSettingsKey, kTextCodePageValue);
  // A missing value gives the default without setting problem.
  if (!v) return kDefaultTextCodePage;
  // A value of another type, or an integer IsKnownCodePage rejects, falls through to the default
  // and the problem text.
  if (v->type == RegValue::Type::Integer && IsKnownCodePage(v->number)) return v->number;
  if (problem) {
    *problem = std::string("the stored ") + kTextCodePageValue + " is not " + kKnownCodePagesText +
               "; code page " + std::to_string(kDefaultTextCodePage) + " is used";
  }
  return kDefaultTextCodePage;
}

bool WriteTextCodePageSetting(IRegistry& reg, int codePage) {
  // The check comes before the write, so an unknown code page leaves the store untouched.
  if (!IsKnownCodePage(codePage)) return false;
  return WriteRegInteger(reg, "HCU", kSettingsKey, kTextCodePageValue, codePage);
}

}  // namespace rw
