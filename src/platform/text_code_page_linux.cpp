/*
 * Reads the text code page from the settings store, where it can always be set.
 */
#include "platform/text_code_page.h"
#include "shell/text_setting.h"

namespace rw {

TextEncoding HostTextEncoding(IRegistry& settings) {
  return TextEncoding{ReadTextCodePageSetting(settings), true};
}

bool TextCodePageIsASetting() {
  return true;
}

}  // namespace rw
