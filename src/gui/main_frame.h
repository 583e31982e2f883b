#pragma once
// The main window: toolbar, the "Game Info", "Rules and settings" and "Stat and Log" band, the
// roster, player and team / summary bands with draggable dividers, and the status bar. It is a
// view of MainWindowState: it subscribes to the state's announcements and redraws only what
// changed; the user's commands go out through a callback.

#include <array>
#include <functional>
#include <initializer_list>
#include <string>

#include "gui/divider_drag.h"
#include "gui/grid_view.h"
#include "gui/win.h"
#include "model/main_window.h"
#include "shell/window_placement.h"

namespace rw::gui {

class DeferredMoves;

class MainFrame : public WindowBase {
 public:
  static constexpr const char* kCaption = "Rinkwarden v1.21 fixed";
  static constexpr int kOuterWidth = 793, kOuterHeight = 625;
  // Control ids: toolbar commands, grids and labels follow their enums' order.
  static constexpr int kFirstCommandId = 1001;
  static constexpr int kFirstGridId = 1101;
  static constexpr int kFirstLabelId = 1201;
  static constexpr int kToolBarId = 1301, kStatusBarId = 1302, kLogCreatedId = 1303, kMemoId = 1304;
  static constexpr UINT_PTR kTimerId = 1;
  // The system menu's own command (below 0xF000, low four bits clear, as the system wants).
  static constexpr UINT kSeasonReportSysId = 0x0110;
  static constexpr const char* kSeasonReportCaption = "Season report";

  static constexpr int kNoticeId = 1305, kNoticeLinkId = 1306;

  struct Handlers {
    std::function<void(CommandId)> command;
    std::function<void()> tick;
    std::function<void()> closing;       // the window is about to close (placement, ...)
    std::function<void()> seasonReport;  // "Season report" of the window's system menu
    std::function<void()> openFolder;    // the notice's link was clicked
  };

  explicit MainFrame(MainWindowState& state) : state_(state) {}
  ~MainFrame() override {
    if (images_) ImageList_Destroy(images_);
  }
  // Creates the window hidden with all its controls showing the state, and subscribes. `text` is
  // the code page of the state's texts, read at each change.
  bool Create(Handlers handlers, HICON icon, const TextEncoding* text = nullptr);
  void StartTimer(UINT intervalMs) { SetTimer(Handle(), kTimerId, intervalMs, nullptr); }

  // The placement as stored: normal position and whether it is maximised.
  WindowPlacement Placement() const;
  // Applies a stored placement and shows the window (maximised when it was).
  void ShowWithPlacement(const WindowPlacement& p, int showCmd);

  // Read-back for tests and the accelerators.
  const GridView& Grid(GridId id) const { return grids_[static_cast<std::size_t>(id)]; }
  GridView& Grid(GridId id) { return grids_[static_cast<std::size_t>(id)]; }
  const Control& Notice() const { return notice_; }
  const Control& NoticeLink() const { return noticeLink_; }
  // The tooltip a label would show now: its whole text when the label cuts it, else "".
  std::wstring LabelTip(LabelId id) const;
  // The tooltip control of the grids' cut cells.
  HWND CellTips() const { return cellTips_.get(); }
  // Drags divider `index` (0..2) by `dy` pixels, as the mouse does.
  void DragDivider(int index, int dy);
  int DividerY(int index) const { return dividerY_[static_cast<std::size_t>(index)]; }
  const Control& LabelControl(LabelId id) const { return labels_[static_cast<std::size_t>(id)]; }
  const ToolBar& Tools() const { return toolbar_; }
  const StatusBar& Status() const { return status_; }
  std::string Tooltip(CommandId id) const;
  HACCEL Accelerators() const { return accel_.get(); }
  // The screen rectangles of the regions' group boxes (for tests of the layout).
  RECT GroupRect(int index) const;
  static constexpr int kGroupCount = 7;

 private:
  Handled OnSize() override;
  Handled OnMinMaxInfo(MINMAXINFO& mm) override;
  Handled OnDpiChanged(int dpi, const RECT& suggested) override;
  Handled OnClose() override;
  Handled OnDestroy() override;
  Handled OnTimer(UINT_PTR id) override;
  Handled OnSysCommand(WPARAM command) override;
  Handled OnCommand(int id, int code, HWND control) override;
  Handled OnNotify(NMHDR& n) override;
  Handled OnNotifyFormat() override;
  Handled OnControlColour(HDC dc, HWND control) override;
  Handled OnSetCursor(HWND under, int hitTest) override;
  Handled OnLeftButtonDown(POINT at) override;
  Handled OnMouseMove(POINT at) override;
  Handled OnLeftButtonUp(POINT at) override;
  Handled OnCaptureLost() override;
  void ShowLabelTip(NMTTDISPINFOW& tip);
  void ShowCommandTip(NMHDR& n) const;

  void CreateControls(HICON icon);
  void CreateToolBar();
  void OnChange(const WindowChange& c);
  void ApplyFonts();
  int DividerAt(int y) const;  // 0..2, or -1
  TextEncoding Enc() const { return text_ ? *text_ : TextEncoding{}; }
  std::string Shown(const std::string& codePageText) const { return Enc().ToUtf8(codePageText); }
  void ShowNotice();
  void AddLabelTip(HWND label);

  // Layout: the toolbar and status bar, the bands' heights, then each band's group boxes and
  // what they hold.
  void Layout();
  struct Span {
    int top, bottom;
  };
  Span PlaceBars(int clientHeight);  // the client rows left between the toolbar and the status bar
  // Minimum and preferred heights of the four bands at the current DPI and fonts.
  struct Bands {
    std::array<int, 4> min{}, preferred{};
  };
  Bands BandHeights() const;
  std::array<int, 4> ShareHeight(int room) const;
  int ChromeHeight() const;  // toolbar, status bar and dividers
  void PlaceInfoBand(DeferredMoves& moves, int y, int cw);
  void PlaceLines(DeferredMoves& moves, std::initializer_list<HWND> lines, int groupX, int groupY,
                  int groupW) const;
  void PlaceFramed(DeferredMoves& moves, int group, GridId grid, int x, int y, int w, int h) const;
  int EndOfBand(int band, int y);  // records the divider under the band; the next band's top

  MainWindowState& state_;
  Handlers handlers_;
  Dpi dpi_;
  UniqueFont font_;
  ToolBar toolbar_;
  StatusBar status_;
  std::array<GridView, kGridCount> grids_;
  std::array<Control, kLabelCount> labels_;
  std::array<Control, kGroupCount> groups_;
  Control memo_, notice_, noticeLink_;
  const TextEncoding* text_ = nullptr;
  UniqueWindow labelTips_, cellTips_;
  UniqueFont linkFont_;
  std::wstring tipText_;
  UniqueAccel accel_;
  HIMAGELIST images_ = nullptr;

  // What the user's drags moved between the bands (pixels, summing to 0): each band's height is
  // its preferred height, its share of the spare height, and this.
  std::array<int, 4> moved_{};
  std::array<int, 4> height_{};    // the bands' heights as laid out
  std::array<int, 3> dividerY_{};  // client y of each divider's top
  DividerDrag drag_{[this](int i) { return DividerY(i); }, [this](int i, int dy) { DragDivider(i, dy); }};
};

}  // namespace rw::gui
