#pragma once
// Showing the system's single-byte texts to a person: the core keeps bytes; the terminal wants
// UTF-8. Game and log texts are taken as Windows-1251, the code page whose letters the log
// check's ": ОК" ending uses.

#include <string>
#include <string_view>

namespace rw::cli {

std::string Cp1251ToUtf8(std::string_view bytes);

// JSON wants valid UTF-8; the same conversion serves.
inline std::string ForJson(std::string_view bytes) {
  return Cp1251ToUtf8(bytes);
}

// A path as the CLI prints it: with the separator of the machine it runs on, whichever of "\"
// and "/" the system or the user wrote. Every path the CLI prints goes through here.
std::string ShownPath(std::string_view path);

}  // namespace rw::cli
