/*
 * Uses the system's ANSI code page and ignores the settings store.
 */
#include <windows.h>

#include "platform/text_code_page.h"

namespace rw {

TextEncoding HostTextEncoding(IRegistry&) {
  return TextEncoding{static_cast<int>(GetACP()), false};
}

bool TextCodePageIsASetting() {
  return false;
}

}  // namespace rw
