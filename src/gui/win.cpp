/*
 * Implements the window plumbing and helpers declared with WindowBase. CreateWin registers each
 * class name once and passes `this` as the creation parameter. Proc keeps that pointer in the
 * window's user data from WM_NCCREATE on, hands every later message through OnMessage and Route to
 * the virtual handlers, and lets go of the handle at WM_NCDESTROY so the object's UniqueWindow
 * does not hold a dead window. The free functions convert UTF-8 to and from UTF-16, find a
 * window's DPI, build a DPI-scaled message font, centre and run modal windows, and read a window's
 * restored placement.
 */
#include "gui/win.h"

#include <set>

namespace rw::gui {

bool WindowBase::CreateWin(const char* className, const std::string& caption, DWORD style, DWORD exStyle,
                           int x, int y, int w, int h, HWND owner, HICON icon) {
  // Function-static, so it is shared by every WindowBase and lives for the whole process; a class
  // is registered with the icon of the first call for its name, and later icons for that name are
  // not used.
  static std::set<std::string> registered;
  HINSTANCE inst = GetModuleHandleA(nullptr);
  // insert().second is true only the first time a name is seen.
  if (registered.insert(className).second) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &WindowBase::Proc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A class background may be a system colour index plus one instead of a real brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    wc.hIcon = icon;
    wc.hIconSm = icon;
    RegisterClassExA(&wc);
  }
  // `this` reaches Proc as lpCreateParams during WM_NCCREATE, before CreateWindowExA returns, so
  // window_ is set there and `made` is only tested for success.
  HWND made =
      CreateWindowExA(exStyle, className, caption.c_str(), style, x, y, w, h, owner, nullptr, inst, this);
  return made != nullptr;
}

LRESULT WindowBase::OnMessage(UINT msg, WPARAM w, LPARAM l) {
  const Handled result = Route(msg, w, l);
  return result ? *result : Default(msg, w, l);
}

WindowBase::Handled WindowBase::Route(UINT msg, WPARAM w, LPARAM l) {
  // The cast through short sign-extends, so a mouse point left of or above the client area comes
  // out negative: a low word of 0xFFFB gives -5, not 65531.
  const POINT at{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
  switch (msg) {
    case WM_SIZE:
      return OnSize();
    case WM_GETMINMAXINFO:
      return OnMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(l));
    case WM_DPICHANGED:
      // For WM_DPICHANGED the new DPI is in both words of wParam and lParam points at the
      // suggested window rectangle.
      return OnDpiChanged(LOWORD(w), *reinterpret_cast<const RECT*>(l));
    case WM_CLOSE:
      return OnClose();
    case WM_DESTROY:
      return OnDestroy();
    case WM_TIMER:
      return OnTimer(w);
    case WM_SYSCOMMAND:
      return OnSysCommand(w);
    case WM_COMMAND:
      return OnCommand(LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l));
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<NMHDR*>(l));
    case WM_NOTIFYFORMAT:
      return OnNotifyFormat();
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return OnControlColour(reinterpret_cast<HDC>(w), reinterpret_cast<HWND>(l));
    case WM_DRAWITEM:
      return OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
    case WM_VKEYTOITEM:
      return OnListKey(LOWORD(w), reinterpret_cast<HWND>(l));
    case WM_SETCURSOR:
      return OnSetCursor(reinterpret_cast<HWND>(w), LOWORD(l));
    case WM_LBUTTONDOWN:
      return OnLeftButtonDown(at);
    case WM_MOUSEMOVE:
      return OnMouseMove(at);
    case WM_LBUTTONUP:
      return OnLeftButtonUp(at);
    case WM_CAPTURECHANGED:
      return OnCaptureLost();
    default:
      return {};
  }
}

LRESULT CALLBACK WindowBase::Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  WindowBase* self = nullptr;
  // A message that comes before WM_NCCREATE finds no pointer in the user data and goes to
  // DefWindowProcA below.
  if (msg == WM_NCCREATE) {
    self = static_cast<WindowBase*>(reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams);
    SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_.Reset();  // a window of an earlier life is gone by now
    self->window_ = UniqueWindow(h);
  } else {
    self = reinterpret_cast<WindowBase*>(GetWindowLongPtrA(h, GWLP_USERDATA));
  }
  if (!self) return DefWindowProcA(h, msg, w, l);
  // WM_NCDESTROY is the last message: the pointer is cleared so any later lookup finds null, and
  // release() rather than Reset() gives up the handle without calling DestroyWindow on a window
  // already being destroyed. The handlers never see this message.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(h, GWLP_USERDATA, 0);
    self->window_.release();
    return DefWindowProcA(h, msg, w, l);
  }
  return self->OnMessage(msg, w, l);
}

// The first call measures the UTF-16 length and the second fills the string; a failed measure (n
// of 0) gives an empty string. For example, "é" as two UTF-8 bytes measures n = 1.
std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), s.data(), n, nullptr,
                        nullptr);
  return s;
}

int WindowDpi(HWND h) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up at run time and only once, so the program still loads where user32 lacks
  // GetDpiForWindow; then the screen's LOGPIXELSY is used, and 96 if that is not positive.
  static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
  if (getDpi && h) {
    const UINT d = getDpi(h);
    if (d > 0) return static_cast<int>(d);
  }
  HDC dc = GetDC(nullptr);
  const int d = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return d > 0 ? d : 96;
}

UniqueFont MessageFont(const Dpi& dpi, int pixelHeight) {
  NONCLIENTMETRICSA m{};
  m.cbSize = sizeof m;
  LOGFONTA lf{};
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0)) {
    lf = m.lfMessageFont;
    // The metrics come at the system's DPI; bring them to the window's.
    HDC dc = GetDC(nullptr);
    const int systemDpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    // For example, a message font height of -12 at a system DPI of 96, for a window at 144,
    // becomes MulDiv(-12, 144, 96) = -18.
    if (systemDpi > 0) lf.lfHeight = MulDiv(lf.lfHeight, dpi.Value(), systemDpi);
  } else {
    // Negative heights ask for character height; at 144 DPI dpi(12) is 18, so -18.
    lf.lfHeight = -dpi(12);
    lstrcpyA(lf.lfFaceName, "Tahoma");
  }
  // Only a positive pixelHeight replaces the system height; zero or a negative value keeps it.
  if (pixelHeight > 0) lf.lfHeight = -dpi(pixelHeight);
  return UniqueFont(CreateFontIndirectA(&lf));
}

POINT CentredOrigin(HWND on, int w, int h) {
  RECT r{};
  if (on && IsWindow(on) && !IsIconic(on)) {
    GetWindowRect(on, &r);
  } else {
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  }
  // For example, a work area of 1920 x 1040 at the origin and a window of 800 x 600 give (560,
  // 220); a window bigger than the target gives a negative offset, which is clamped to 0.
  POINT p{r.left + (r.right - r.left - w) / 2, r.top + (r.bottom - r.top - h) / 2};
  if (p.x < 0) p.x = 0;
  if (p.y < 0) p.y = 0;
  return p;
}

// `done` is read by reference on each pass, so a handler run during dispatch ends the loop by
// setting it.
void RunModal(HWND owner, HWND dialog, const bool& done) {
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOW);
  SetForegroundWindow(dialog);
  MSG msg;
  bool quit = false;
  int quitCode = 0;
  while (!done) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    // GetMessageA returns 0 for WM_QUIT: the loop stops and the quit is posted again after
    // cleanup, with the same exit code, so the outer loop also ends; -1 (an error) stops without
    // posting.
    if (got == 0) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    if (got < 0) break;
    // Messages the dialog manager consumes (Tab, Enter, Escape) are neither translated nor
    // dispatched again.
    if (IsDialogMessageA(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // The owner is enabled before the dialog hides, so the activation goes back to it.
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  ShowWindow(dialog, SW_HIDE);
  if (owner) SetActiveWindow(owner);
  if (quit) PostQuitMessage(quitCode);
}

WindowPlacement PlacementOf(HWND window) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  // rcNormalPosition is the restored rectangle even while the window is maximised or minimised, so
  // width and height are that rectangle's size.
  GetWindowPlacement(window, &wp);
  WindowPlacement p;
  p.maximized = IsZoomed(window) != FALSE;
  p.left = wp.rcNormalPosition.left;
  p.top = wp.rcNormalPosition.top;
  p.width = wp.rcNormalPosition.right - wp.rcNormalPosition.left;
  p.height = wp.rcNormalPosition.bottom - wp.rcNormalPosition.top;
  return p;
}

}  // namespace rw::gui
