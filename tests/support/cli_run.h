#pragma once
// The command-line program run in-process for its tests: the exit code and both outputs, with
// the settings store ($XDG_CONFIG_HOME) and the data folder ($XDG_DATA_HOME) kept away from the
// developer's own. A test that runs several commands against one store (a setting stored, then
// used) holds an IsolatedHome for their whole span; every other call gets a fresh, empty home
// of its own. (On Windows the store is the registry: under Wine the test prefix's own.)

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/app.h"
#include "support/env.h"
#include "support/fakes.h"

namespace rw::test {

struct CliOutcome {
  int code;
  std::string out, err;
};

// Points the settings store and the data folder into `dir` ("config" and "data" inside it)
// while it lives.
class IsolatedHome {
 public:
  explicit IsolatedHome(const std::filesystem::path& dir)
      : config_("XDG_CONFIG_HOME", (dir / "config").string()),
        data_("XDG_DATA_HOME", (dir / "data").string()) {
    ++live_;
  }
  explicit IsolatedHome(const TempDir& dir) : IsolatedHome(dir.path()) {}
  ~IsolatedHome() { --live_; }
  IsolatedHome(const IsolatedHome&) = delete;
  IsolatedHome& operator=(const IsolatedHome&) = delete;

  static bool Active() { return live_ > 0; }

 private:
  ScopedEnv config_, data_;
  static inline int live_ = 0;
};

inline CliOutcome RunCli(const std::vector<std::string>& args) {
  std::optional<TempDir> scratch;
  std::optional<IsolatedHome> home;
  if (!IsolatedHome::Active()) {
    scratch.emplace();
    home.emplace(scratch->path());
  }
  std::ostringstream out, err;
  const int code = cli::Run(args, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace rw::test
