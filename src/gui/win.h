#pragma once
// Thin owners and control wrappers over user32 and the common controls. Each control class is
// a handle plus a few inline calls of that control's own messages. Fixed texts of the program are
// ASCII and go through the A functions; what a player reads from logs, the game and reports is
// converted to UTF-16 (from UTF-8, which the core hands out) and shown through the W functions, so
// it looks the same whatever the system's ANSI code page is.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: the common controls' header needs its types.
#include <commctrl.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shell/window_placement.h"

namespace rw::gui {

// Owns a handle and frees it with `Free` when it is replaced and at the end.
template <class T, void (*Free)(T)>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(T h) : h_(h) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, nullptr);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  T get() const { return h_; }
  T release() { return std::exchange(h_, nullptr); }
  void Reset(T h = nullptr) {
    if (h_) Free(h_);
    h_ = h;
  }

 private:
  T h_ = nullptr;
};

// A window may be gone already (destroyed with its parent).
inline void DestroyLiveWindow(HWND h) {
  if (IsWindow(h)) DestroyWindow(h);
}
template <class T>
void DeleteGdiObject(T h) {
  DeleteObject(h);
}
inline void DestroyAccelerators(HACCEL h) {
  DestroyAcceleratorTable(h);
}

// A window, a GDI object (font, bitmap, brush) and an accelerator table.
using UniqueWindow = UniqueHandle<HWND, &DestroyLiveWindow>;
template <class T>
using UniqueGdi = UniqueHandle<T, &DeleteGdiObject<T>>;
using UniqueFont = UniqueGdi<HFONT>;
using UniqueAccel = UniqueHandle<HACCEL, &DestroyAccelerators>;

// The window text as ANSI bytes.
inline std::string WindowTextOf(HWND h) {
  const int n = GetWindowTextLengthA(h);
  std::string s(static_cast<std::size_t>(n > 0 ? n : 0) + 1, '\0');
  const int got = GetWindowTextA(h, s.data(), static_cast<int>(s.size()));
  s.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return s;
}

// UTF-8 to UTF-16 and back, for the W functions.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The window text as UTF-16.
inline std::wstring WideTextOf(HWND h) {
  const int n = GetWindowTextLengthW(h);
  std::wstring s(static_cast<std::size_t>(n > 0 ? n : 0) + 1, L'\0');
  const int got = GetWindowTextW(h, s.data(), static_cast<int>(s.size()));
  s.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return s;
}

// A child control: its handle and the calls every control shares.
class Control {
 public:
  HWND Handle() const { return h_; }
  void Attach(HWND h) { h_ = h; }
  void SetText(const std::string& text) const { SetWindowTextA(h_, text.c_str()); }
  std::string Text() const { return WindowTextOf(h_); }
  // A text for the player, given in UTF-8, shown as UTF-16.
  void SetShownText(std::string_view utf8) const { SetWindowTextW(h_, Widen(utf8).c_str()); }
  std::wstring WideText() const { return WideTextOf(h_); }
  void Show(bool on) const { ShowWindow(h_, on ? SW_SHOWNA : SW_HIDE); }
  bool Visible() const { return IsWindowVisible(h_) != FALSE; }
  void Enable(bool on) const { EnableWindow(h_, on ? TRUE : FALSE); }
  void Move(int x, int y, int w, int hgt) const {
    MoveWindow(h_, x, y, w < 0 ? 0 : w, hgt < 0 ? 0 : hgt, TRUE);
  }
  void SetFont(HFONT f) const { SendMessageA(h_, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE); }
  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return SendMessageA(h_, msg, w, l); }

 protected:
  HWND h_ = nullptr;
};

// Creates a child control of a window class with an id.
inline HWND CreateChild(HWND parent, const char* windowClass, const std::string& text, DWORD style, int id,
                        DWORD exStyle = 0) {
  return CreateWindowExA(exStyle, windowClass, text.c_str(), WS_CHILD | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                         nullptr);
}

// The same for a control whose texts come from the player's world: a W window, so its
// notifications and texts are UTF-16 whatever the ANSI code page.
inline HWND CreateChildW(HWND parent, const wchar_t* windowClass, const std::wstring& text, DWORD style,
                         int id, DWORD exStyle = 0) {
  return CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                         nullptr);
}

class Button : public Control {
 public:
  bool Checked() const { return Send(BM_GETCHECK) == BST_CHECKED; }
  void Check(bool on) const { Send(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED); }
  void Click() const { Send(BM_CLICK); }
};

class Edit : public Control {
 public:
  void SetReadOnly(bool on) const { Send(EM_SETREADONLY, on ? TRUE : FALSE); }
  int LineCount() const { return static_cast<int>(Send(EM_GETLINECOUNT)); }
};

class StatusBar : public Control {
 public:
  void SetParts(const int* rightEdges, int count) const {
    Send(SB_SETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rightEdges));
  }
  void SetPanelText(int part, const std::string& text) const {
    Send(SB_SETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text.c_str()));
  }
  void SetPanelShownText(int part, std::string_view utf8) const {
    const std::wstring w = Widen(utf8);
    SendMessageW(h_, SB_SETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(w.c_str()));
  }
  std::wstring PanelWideText(int part) const {
    const auto len = LOWORD(SendMessageW(h_, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0));
    std::wstring s(static_cast<std::size_t>(len) + 1, L'\0');
    SendMessageW(h_, SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(s.data()));
    s.resize(len);
    return s;
  }
  std::string PanelText(int part) const {
    const auto len = LOWORD(Send(SB_GETTEXTLENGTHA, static_cast<WPARAM>(part)));
    std::string s(static_cast<std::size_t>(len) + 1, '\0');
    Send(SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(s.data()));
    s.resize(len);
    return s;
  }
};

class ToolBar : public Control {
 public:
  void EnableButton(int id, bool on) const {
    Send(TB_ENABLEBUTTON, static_cast<WPARAM>(id), MAKELPARAM(on ? 1 : 0, 0));
  }
  bool ButtonEnabled(int id) const { return Send(TB_ISBUTTONENABLED, static_cast<WPARAM>(id)) != 0; }
  int ButtonCount() const { return static_cast<int>(Send(TB_BUTTONCOUNT)); }
  void AutoSize() const { Send(TB_AUTOSIZE); }
};

class ListView : public Control {
 public:
  void SetExtendedStyle(DWORD style) const { Send(LVM_SETEXTENDEDLISTVIEWSTYLE, style, style); }
  // For a virtual list: how many rows there are; the view asks for the texts it paints.
  void SetItemCount(int n) const { Send(LVM_SETITEMCOUNT, static_cast<WPARAM>(n), LVSICF_NOSCROLL); }
  int ItemCount() const { return static_cast<int>(Send(LVM_GETITEMCOUNT)); }
  HWND Header() const { return reinterpret_cast<HWND>(Send(LVM_GETHEADER)); }
  int ColumnCount() const { return static_cast<int>(SendMessageA(Header(), HDM_GETITEMCOUNT, 0, 0)); }
  void InsertColumn(int index, const std::string& title, int width) const {
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    c.pszText = const_cast<char*>(title.c_str());
    c.cx = width;
    c.iSubItem = index;
    Send(LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&c));
  }
  void SetColumn(int index, const std::string& title, int width) const {
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = const_cast<char*>(title.c_str());
    c.cx = width;
    Send(LVM_SETCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&c));
  }
  void DeleteColumn(int index) const { Send(LVM_DELETECOLUMN, static_cast<WPARAM>(index)); }
  std::string ColumnTitle(int index) const {
    char buf[512] = {};
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT;
    c.pszText = buf;
    c.cchTextMax = sizeof buf;
    Send(LVM_GETCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&c));
    return buf;
  }
  std::wstring ColumnWideTitle(int index) const {
    wchar_t buf[512] = {};
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT;
    c.pszText = buf;
    c.cchTextMax = 512;
    SendMessageW(h_, LVM_GETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&c));
    return buf;
  }
  std::wstring ItemWideText(int item, int subItem) const {
    wchar_t buf[1024] = {};
    LVITEMW it{};
    it.iSubItem = subItem;
    it.pszText = buf;
    it.cchTextMax = 1024;
    SendMessageW(h_, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
    return buf;
  }
  int ColumnWidth(int index) const {
    return static_cast<int>(Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index)));
  }
  std::string ItemText(int item, int subItem) const {
    char buf[1024] = {};
    LVITEMA it{};
    it.iSubItem = subItem;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    Send(LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
    return buf;
  }
  void Redraw() const { InvalidateRect(h_, nullptr, TRUE); }
};

// Where a window stands when not minimised or maximised, and whether it is maximised: what is
// stored to bring it back there at the next start.
WindowPlacement PlacementOf(HWND window);

// A top-level or child window of our own class whose procedure hands each message to the
// object's OnMessage. The object outlives its window (it owns it).
//
// OnMessage routes the messages our windows handle to one small handler each. A handler returns
// the message's result when it handled the message, or nothing to leave the message to the
// default procedure (what every handler here does). A window that needs a message of its own
// overrides OnMessage and hands the rest to its base.
class WindowBase {
 public:
  WindowBase() = default;
  virtual ~WindowBase() = default;
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;

  HWND Handle() const { return window_.get(); }

 protected:
  using Handled = std::optional<LRESULT>;

  // Registers the class once per name and creates the window with `this` as its object.
  bool CreateWin(const char* className, const std::string& caption, DWORD style, DWORD exStyle, int x, int y,
                 int w, int h, HWND owner, HICON icon = nullptr);
  virtual LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l);
  LRESULT Default(UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(window_.get(), msg, w, l); }
  void DestroyWin() { window_.Reset(); }

  // The window's life and size.
  virtual Handled OnSize() { return {}; }
  virtual Handled OnMinMaxInfo(MINMAXINFO&) { return {}; }
  virtual Handled OnDpiChanged(int /*dpi*/, const RECT& /*suggested*/) { return {}; }
  virtual Handled OnClose() { return {}; }
  virtual Handled OnDestroy() { return {}; }
  virtual Handled OnTimer(UINT_PTR /*id*/) { return {}; }
  virtual Handled OnSysCommand(WPARAM /*command*/) { return {}; }
  // What the child controls report and ask.
  virtual Handled OnCommand(int /*id*/, int /*code*/, HWND /*control*/) { return {}; }
  virtual Handled OnNotify(NMHDR&) { return {}; }
  virtual Handled OnNotifyFormat() { return {}; }
  virtual Handled OnControlColour(HDC, HWND /*control*/) { return {}; }
  virtual Handled OnDrawItem(const DRAWITEMSTRUCT&) { return {}; }
  virtual Handled OnListKey(int /*key*/, HWND /*list*/) { return {}; }
  // The mouse over the window's own face (client coordinates).
  virtual Handled OnSetCursor(HWND /*under*/, int /*hitTest*/) { return {}; }
  virtual Handled OnLeftButtonDown(POINT) { return {}; }
  virtual Handled OnMouseMove(POINT) { return {}; }
  virtual Handled OnLeftButtonUp(POINT) { return {}; }
  virtual Handled OnCaptureLost() { return {}; }

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l);
  Handled Route(UINT msg, WPARAM w, LPARAM l);
  UniqueWindow window_;
};

// Pixel sizes designed at 96 dots per inch, scaled to the window's.
class Dpi {
 public:
  explicit Dpi(int dpi = 96) : dpi_(dpi > 0 ? dpi : 96) {}
  int operator()(int px) const { return MulDiv(px, dpi_, 96); }
  int Value() const { return dpi_; }

 private:
  int dpi_;
};

// The DPI of a window (per monitor where the system knows it), else of the screen.
int WindowDpi(HWND h);
// The user's message font (from the non-client metrics), at the given DPI; a negative
// `pixelHeight` asks for that character height in pixels at 96 DPI instead.
UniqueFont MessageFont(const Dpi& dpi, int pixelHeight = 0);
// Centres a window of outer size w x h on another window, or on the work area when `on` is null.
POINT CentredOrigin(HWND on, int w, int h);
// Runs a modal loop for `dialog` owned by `owner` until `done` turns true: the owner is disabled
// meanwhile, Tab and Enter/Escape work through the dialog manager.
void RunModal(HWND owner, HWND dialog, const bool& done);

}  // namespace rw::gui
