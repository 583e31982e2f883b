/*
 * Guards exported cells against spreadsheet formulas: LooksLikeFormula classifies a text, and
 * SpreadsheetSafe puts an apostrophe before it when it matches.
 */
#include "export/spreadsheet_safe.h"

namespace rw {

bool LooksLikeFormula(std::string_view text) {
  if (text.empty()) return false;
  const char first = text[0];
  if (first == '\t' || first == '\r' || first == '=' || first == '@') return true;
  if (first != '+' && first != '-') return false;
  // A plain number with its sign is data, not a formula: "-3", "+12", "-0.5".
  std::size_t i = 1, digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (digits > 0 && i < text.size() && (text[i] == '.' || text[i] == ',')) {
    std::size_t fraction = 0;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++fraction;
    if (fraction == 0) return true;
  }
  // "-3" and "-0,5" consume every byte and stay data. "-", "+1e5" and "-3." are treated as
  // formulas.
  return digits == 0 || i != text.size();
}

std::string SpreadsheetSafe(std::string_view text) {
  if (!LooksLikeFormula(text)) return std::string(text);
  std::string out = "'";
  out += text;
  return out;
}

}  // namespace rw
