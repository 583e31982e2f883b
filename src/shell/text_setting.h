#pragma once
// The text code page where it is a setting (every platform but Windows, whose ANSI code page
// holds): the integer "TextCodePage" in HKEY_CURRENT_USER\Software\Brevikon.

#include <string>

#include "common/codepage.h"
#include "shell/registry.h"

namespace rw {

inline constexpr const char* kTextCodePageValue = "TextCodePage";

// The stored code page, or kDefaultTextCodePage when none is stored. A stored value that is not
// a known code page gives the default too, and `problem` (when given) says so. Reading creates
// nothing, so merely looking at a setting never writes the store.
int ReadTextCodePageSetting(IRegistry& reg, std::string* problem = nullptr);

// Stores a known code page; false for another value or when the store cannot be written.
bool WriteTextCodePageSetting(IRegistry& reg, int codePage);

}  // namespace rw
