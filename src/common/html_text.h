#pragma once
// Text placed into an HTML page: the characters markup gives a meaning to become character
// references, so names from roster files, game memory and logs always reach the page as text.

#include <string>
#include <string_view>

namespace rw {

// What a page needs beyond "&", "<", ">" and the double quote, which always become references.
struct HtmlEscapeRules {
  bool apostrophe = false;        // "'" as "&#39;"
  bool crAsBreak = false;         // every CR as "<br>"
  bool controlsAsBlanks = false;  // control bytes other than LF and tab as a blank
};

std::string HtmlEscape(std::string_view text, HtmlEscapeRules rules = {});

}  // namespace rw
