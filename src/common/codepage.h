#pragma once
// The text code page: the system keeps every text (game names, user names, table cells, file
// names it builds) as single-byte strings in the code page of the installation, and converts only
// at its edges (terminal output, UTF-8 files, mail links, UTF-8 file names on hosts whose file
// system wants them). On Windows that code page is the system's ANSI code page; elsewhere it is a
// setting of the settings store ("TextCodePage", docs/settings-store.md).
//
// Tables exist for the single-byte ANSI code pages of Windows: 874 (Thai) and 1250 to 1258 (Central
// European, Cyrillic, Western, Greek, Turkish, Hebrew, Arabic, Baltic, Vietnamese). A byte that
// its code page leaves undefined maps to the C1 control of the same value (U+0081 for 0x81) and
// back, as Windows maps it, so converting a text to UTF-8 and back gives every byte again (the
// few undefined bytes above 0x9F map to the Latin-1 character of their value, for the same end).

#include <string>
#include <string_view>

#include "common/result.h"

namespace rw {

inline constexpr int kDefaultTextCodePage = 1252;

// The code pages that have a table, for option checks and messages.
inline constexpr int kKnownCodePages[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
inline constexpr const char* kKnownCodePagesText = "874 or 1250 to 1258";
bool IsKnownCodePage(int codePage);

// The character of one byte. A code page without a table reads as 1252.
char32_t CodePointOf(unsigned char byte, int codePage);

// Always succeeds: every byte has a character.
std::string CodePageToUtf8(std::string_view bytes, int codePage);

// Appends the UTF-8 form of one Unicode scalar value.
void AppendUtf8(std::string& out, char32_t cp);

// Fails on malformed UTF-8 (Invalid, offset of the bad byte) and on a character that has no byte
// in the code page (Conversion, offset of the character); the message names the character.
Result<std::string> Utf8ToCodePage(std::string_view utf8, int codePage);

// How the system's texts meet the host: the code page, and whether the host's own texts (file
// names, command lines, the environment, the settings file) are UTF-8. On Windows they are not:
// the ANSI functions carry the code page's bytes, and every conversion below is the identity.
struct TextEncoding {
  int codePage = kDefaultTextCodePage;
  bool hostUtf8 = false;

  std::string ToUtf8(std::string_view text) const { return CodePageToUtf8(text, codePage); }

  // A text of the host (a user name typed on the command line or read from the settings) as a
  // text of the system; fails where the code page cannot hold it.
  Result<std::string> FromHost(std::string_view hostText) const;

  // The name under which the host stores a file whose name the system built from its texts.
  std::string HostFileName(std::string_view name) const;

  // The system's text for a file name (or path) of the host. A host name that is not UTF-8, or
  // holds a character outside the code page, is taken byte for byte, as it was before names
  // were converted.
  std::string TextOfHostName(std::string_view hostName) const;
};

}  // namespace rw
