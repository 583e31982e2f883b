#pragma once
// The game running under Wine, followed by a native Linux process. Wine runs each Windows
// program as a Linux process whose name (/proc/PID/comm) is the executable's name, whose
// command line starts with the executable's Windows path, and whose windows are X11 windows
// with the Windows title and the owner's _NET_WM_PID. The game's memory is read with
// process_vm_readv at the game's own addresses (same user, or the ptrace permission).
//
// Finding the game:
//   - with an X display: a top-level window titled "NHL07" (case-insensitive) whose
//     _NET_WM_PID is a Wine process. X11 cannot see the Windows class ("WINCLASS1"): Wine
//     names the X11 class after the executable, so the title and the owner being a Wine
//     process stand in for the class;
//   - without an X display (or when no such window is found and an executable name was
//     given): a Wine process whose name is `gameExe` (case-insensitive; the kernel keeps the
//     first 15 characters of a name, so longer names compare on those).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gamelink/game_link.h"

namespace rw {

// A window as the display lists it: its title and the process that owns it (_NET_WM_PID; 0
// when the window names none).
struct DisplayWindow {
  std::string title;
  int pid = 0;
};

struct WineGameLinkOptions {
  // The game's executable name, for finding it without a window ("nhl2007.exe" by default).
  std::string gameExe = "nhl2007.exe";
  // Look for the window on the X display named by $DISPLAY; false: by process name only.
  bool useX11 = true;
  // With useX11: lists the display's top-level windows (and those just below them) in place of
  // the X server named by $DISPLAY; nullopt stands for no display. Unset: the X server.
  std::function<std::optional<std::vector<DisplayWindow>>()> listWindows;
};

class WineGameLink : public IGameLink {
 public:
  explicit WineGameLink(WineGameLinkOptions options = {});
  ~WineGameLink() override;
  WineGameLink(const WineGameLink&) = delete;
  WineGameLink& operator=(const WineGameLink&) = delete;

  bool WindowExists(std::string_view windowClass, std::string_view title) override;
  std::unique_ptr<IGameProcess> OpenProcess() override;
  // The executable's Windows path, as the game sees it (through the drives of its prefix, which
  // MakeHost's path map follows when the game runs at start-up).
  std::optional<std::string> ExecutablePath() override;

  // The Linux process of the game, when found by the last look-up.
  std::optional<int> GamePid();
  // The Wine prefix of the running game (its WINEPREFIX, else the owner's ~/.wine); empty
  // when no game runs.
  std::string GamePrefix();
  // Set when the game was found but the kernel refused to let us read its memory; says why
  // and what to do. Empty otherwise.
  std::string OpenProblem() const override { return accessProblem_; }

 private:
  std::optional<int> FindGame(std::string_view title);

  WineGameLinkOptions options_;
  struct X11;
  std::unique_ptr<X11> x11_;
  std::string accessProblem_;
};

// The Wine prefix of the game: the running game's, else $WINEPREFIX, else ~/.wine; empty when
// that folder holds no prefix (no system.reg).
std::string FindWinePrefix(WineGameLink& link);

// Whether /proc/`pid` is a process run by Wine (its executable is Wine's loader or its name is
// a Windows executable's).
bool IsWineProcess(int pid);

}  // namespace rw
