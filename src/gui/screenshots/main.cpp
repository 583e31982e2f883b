// rinkwarden-screenshots FOLDER: plays the demo game in the desktop program and saves a picture
// (BMP) of each window the user meets: the main window during the game (live statistics), after
// the game's end (and its notice), maximised and after a divider drag, the log-check window after
// checking both players' logs and after checking a tampered log, the settings dialog, the help
// dialog and the "Please wait" window. scripts/screenshots runs it under Wine.

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/paths.h"
#include "gui/app.h"
#include "gui/demo.h"
#include "platform/system.h"

namespace {

using namespace rw;
using namespace rw::gui;

// Lets the windows paint: runs the message loop for a while.
void Pump(int ms) {
  const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  MSG msg;
  while (GetTickCount() < end) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(10);
  }
}

// A rectangle of the screen as a 24-bit BMP file.
bool SaveArea(const RECT& area, const std::string& path) {
  // What lies off the screen (a maximised window's frame) is left out.
  RECT r = area;
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, GetSystemMetrics(SM_CXSCREEN));
  r.bottom = std::min<LONG>(r.bottom, GetSystemMetrics(SM_CYSCREEN));
  const int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  const DWORD stride = static_cast<DWORD>((width * 3 + 3) & ~3);
  const DWORD size = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
  fh.bfSize = fh.bfOffBits + size;
  bool ok = false;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    ok = std::fwrite(&fh, sizeof fh, 1, f) == 1 &&
         std::fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f) == 1 && std::fwrite(bits, size, 1, f) == 1;
    ok = std::fclose(f) == 0 && ok;
  }
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  std::printf("%s %s (%dx%d)\n", ok ? "saved" : "FAILED", path.c_str(), width, height);
  return ok;
}

// The window as it is on the screen, frame included.
bool SaveWindow(HWND w, const std::string& path) {
  RECT r;
  GetWindowRect(w, &r);
  return SaveArea(r, path);
}

class NoShell : public IShell {
 public:
  bool Open(const std::string&) override { return true; }
};

// dd.mm.yyyy hh:mm:ss, as a Russian or German user's machine shows it.
class DemoLocale : public ILocale {
 public:
  char DecimalSeparator() override { return ','; }
  std::string FormatDateTime(const LocalDateTime& t) override {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                  t.second);
    return buf;
  }
};

// Takes the pictures, in the order a user meets the windows; a picture that could not be saved
// is said and the others are still taken.
class Shots {
 public:
  Shots(GuiApp& app, Demo& demo, IShell& shell, std::string out, std::string temp)
      : app_(app), demo_(demo), shell_(shell), out_(std::move(out)), temp_(std::move(temp)) {}

  // "Please wait", as at a start with the game running.
  void PleaseWait() {
    app_.PleaseWait().ShowNow();
    Pump(400);
    Save(app_.PleaseWait().Handle(), "please-wait.bmp");
    app_.PleaseWait().Hide();
  }

  // A whole game, one event per tick; halfway, the statistics as they are refreshed during it.
  // False when the game did not end.
  bool PlayGame() {
    const std::size_t bound = demo_.Simulator().Game().script.size() + 10;
    bool liveTaken = false;
    for (std::size_t i = 0;
         i < bound && (app_.Core().GameEndsHandled() == 0 || demo_.Opponent().GameEndsHandled() == 0); ++i) {
      app_.Tick();
      Pump(5);
      if (!liveTaken && app_.Core().LiveRefreshes() >= 3 && app_.Core().GameEndsHandled() == 0) {
        Pump(400);
        Save(Main(), "live-statistics.bmp");
        liveTaken = true;
      }
    }
    if (app_.Core().GameEndsHandled() == 0) {
      std::fprintf(stderr, "the game did not end\n");
      return false;
    }
    return true;
  }

  // After the game: the window, its notice, maximised, and after a divider drag.
  void MainWindow() {
    Pump(500);
    Save(Main(), "main-window.bmp");
    // The notice of the game's end, in the "Stat and Log" group.
    ok_ &= SaveArea(app_.Frame().GroupRect(2), JoinSystemPath(out_, "game-over-notice.bmp"));

    // Maximised: the tables take the room.
    ShowWindow(Main(), SW_MAXIMIZE);
    Pump(600);
    Save(Main(), "main-window-maximized.bmp");
    ShowWindow(Main(), SW_RESTORE);
    Pump(400);

    // A divider dragged by the mouse, down and back up part of the way: nothing of the old frames
    // may stay on the window.
    const int x = 300, y = app_.Frame().DividerY(1) + 2;
    PostMessageA(Main(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    for (int dy = 0; dy <= 120; dy += 8)
      PostMessageA(Main(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y + dy));
    for (int dy = 120; dy >= 50; dy -= 10)
      PostMessageA(Main(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y + dy));
    PostMessageA(Main(), WM_LBUTTONUP, 0, MAKELPARAM(x, y + 50));
    Pump(600);
    Save(Main(), "main-window-divider-drag.bmp");
  }

  // The log check of both players' logs, then of the opponent's log with one changed goal count
  // under its own name in another folder. False when that copy could not be made.
  bool LogCheck() {
    LogCheckWindow& check = app_.LogCheck();
    check.ShowModeless(Main());
    check.CheckButton().Click();
    // The end of the report: the totals under the verdict line.
    check.Report().Send(LB_SETTOPINDEX, static_cast<WPARAM>(check.ReportLines().size()));
    Pump(400);
    Save(check.Handle(), "log-check.bmp");

    const std::string opp = demo_.PlayerLog(demo_.Opponent());
    const std::string tamperedFolder = temp_ + "Rinkwarden screenshots\\tampered";
    CreateDirectoryA(tamperedFolder.c_str(), nullptr);
    const std::string tampered = JoinSystemPath(tamperedFolder, FileNameOf(opp));
    if (Status st = Demo::TamperedCopy(opp, tampered, 1, 4, 1, "9"); !st) {
      std::fprintf(stderr, "tamper: %s\n", st.error().Describe().c_str());
      return false;
    }
    app_.Core().LogCheck().ChooseOpponent(tampered);
    check.Sync();
    check.CheckButton().Click();
    // The check itself scrolls to the first cheat and shows its records.
    Pump(400);
    Save(check.Handle(), "log-check-tampered.bmp");
    check.Close();
    return true;
  }

  void Settings() {
    app_.Settings().ShowModeless(Main());
    Pump(400);
    Save(app_.Settings().Handle(), "settings.bmp");
    app_.Settings().CancelButton().Click();
  }

  void Help() {
    HelpWindow help;
    if (!help.Create(Main(), shell_, app_.Icon())) return;
    ShowWindow(help.Handle(), SW_SHOW);
    Pump(400);
    Save(help.Handle(), "help.bmp");
  }

  bool AllSaved() const { return ok_; }

 private:
  HWND Main() const { return app_.Frame().Handle(); }
  void Save(HWND window, const char* name) { ok_ &= SaveWindow(window, JoinSystemPath(out_, name)); }

  GuiApp& app_;
  Demo& demo_;
  IShell& shell_;
  const std::string out_, temp_;
  bool ok_ = true;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: rinkwarden-screenshots FOLDER\n");
    return 2;
  }
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);

  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  NoShell shell;
  DemoLocale locale;
  SystemClock clock;
  WinDialogs dialogs;
  auto demo = Demo::Make("", std::string(temp) + "Rinkwarden screenshots", shell, locale, clock);
  if (!demo) {
    std::fprintf(stderr, "demo: %s\n", demo.error().Describe().c_str());
    return 1;
  }
  Demo& d = **demo;
  GuiApp app(d.Env(dialogs));
  if (!app.Start(SW_SHOWNORMAL, 3'600'000)) return 1;
  d.Attach(app);

  Shots shots(app, d, shell, argv[1], temp);
  shots.PleaseWait();
  if (!shots.PlayGame()) return 1;
  shots.MainWindow();
  if (!shots.LogCheck()) return 1;
  shots.Settings();
  shots.Help();
  return shots.AllSaved() ? 0 : 1;
}
