/*
 * Loads and saves a window's maximised flag and normal bounds as integers under kPlacementKey.
 * Each value name is the prefix plus the field name, and each missing value falls back to the
 * value the caller passed in.
 */
#include "shell/window_placement.h"

namespace rw {
namespace {

std::int32_t ReadOr(IRegistry& reg, const std::string& name, std::int32_t current) {
  auto v = reg.GetValue(RootKey::CurrentUser, kPlacementKey, name);
  // A missing value, or one not stored as an integer, keeps current.
  if (!v || v->type != RegValue::Type::Integer) return current;
  return v->number;
}

}  // namespace

WindowPlacement ReadWindowPlacement(IRegistry& registry, const WindowPlacement& current,
                                    const std::string& prefix) {
  WindowPlacement p = current;
  // If the key cannot be opened, the current placement is returned unchanged.
  if (!registry.OpenKey(RootKey::CurrentUser, kPlacementKey, true)) return p;
  p.left = ReadOr(registry, prefix + "Left", current.left);
  p.top = ReadOr(registry, prefix + "Top", current.top);
  p.width = ReadOr(registry, prefix + "Width", current.width);
  p.height = ReadOr(registry, prefix + "Height", current.height);
  // Any non-zero stored value reads as maximised.
  p.maximized = ReadOr(registry, prefix + "Maximized", current.maximized ? 1 : 0) != 0;
  return p;
}

bool WriteWindowPlacement(IRegistry& registry, const WindowPlacement& placement, const std::string& prefix) {
  // Maximized is written first.
  bool ok =
      WriteRegInteger(registry, "HCU", kPlacementKey, prefix + "Maximized", placement.maximized ? 1 : 0);
  // The write comes before && ok, so every value is attempted even after one fails; the result is
  // false if any write failed.
  ok = WriteRegInteger(registry, "HCU", kPlacementKey, prefix + "Left", placement.left) && ok;
  ok = WriteRegInteger(registry, "HCU", kPlacementKey, prefix + "Top", placement.top) && ok;
  ok = WriteRegInteger(registry, "HCU", kPlacementKey, prefix + "Width", placement.width) && ok;
  ok = WriteRegInteger(registry, "HCU", kPlacementKey, prefix + "Height", placement.height) && ok;
  return ok;
}

}  // namespace rw
