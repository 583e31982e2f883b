#pragma once
// The main window's placement, kept under HKCU "Software\Brevikon\Rinkwarden": "Maximized" and
// the normal (not maximised) "Left", "Top", "Width" and "Height".

#include <cstdint>
#include <string>

#include "common/registry_keys.h"
#include "shell/registry.h"

namespace rw {

struct WindowPlacement {
  bool maximized = false;
  std::int32_t left = 0, top = 0, width = 793, height = 625;
  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// Read when the window is shown: each missing value stands for the window's current one.
// `prefix` names another window's values in the same key ("LogCheck" gives "LogCheckLeft"...).
WindowPlacement ReadWindowPlacement(IRegistry& registry, const WindowPlacement& current,
                                    const std::string& prefix = "");
// Written when the window closes; false when a value could not be written.
bool WriteWindowPlacement(IRegistry& registry, const WindowPlacement& placement,
                          const std::string& prefix = "");

}  // namespace rw
