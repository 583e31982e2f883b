/*
 * Escapes text for HTML: "&", "<", ">" and the double quote always, and the apostrophe, CR and
 * control bytes only as HtmlEscapeRules asks.
 */
#include "common/html_text.h"

namespace rw {

std::string HtmlEscape(std::string_view text, HtmlEscapeRules rules) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // The four characters escaped under every rule are handled first; continue skips the optional
    // rules for them.
    switch (c) {
      case '&':
        out += "&amp;";
        continue;
      case '<':
        out += "&lt;";
        continue;
      case '>':
        out += "&gt;";
        continue;
      case '"':
        out += "&quot;";
        continue;
      default:
        break;
    }
    if (c == '\'' && rules.apostrophe) {
      out += "&#39;";
    } else if (c == '\r' && rules.crAsBreak) {
      out += "<br>";
    } else if (rules.controlsAsBlanks && static_cast<unsigned char>(c) < 32 && c != '\n' && c != '\t') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace rw
