/*
 * Draws the eight toolbar pictures with GDI and turns them into an image list. MakeCommandImages
 * fills one strip bitmap, size*8 pixels wide, with the mask colour. It gives each picture its own
 * size-wide cell at x = i*size. Painter maps 16-unit drawing coordinates into that cell, and
 * DrawPicture chooses the shapes by index. The strip is then added to a masked image list, which
 * cuts it into size-square images. ToolbarImageSize picks the size from the DPI.
 */
#include "gui/toolbar_images.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace rw::gui {
namespace {

// Pixels of this colour become transparent in ImageList_AddMasked, so the gear fills its hole with
// it to leave the hole see-through.
constexpr COLORREF kMask = RGB(255, 0, 255);

// Draws in a 16-unit square scaled to the picture's size.
class Painter {
 public:
  Painter(HDC dc, int x0, int size) : dc_(dc), x0_(x0), size_(size) {}
  // Scales and rounds: at size 24, 3.5 units give lround(5.25) = 5 pixels.
  int S(double units) const { return static_cast<int>(std::lround(units * size_ / 16.0)); }
  // Only x is shifted by the cell's start, since every cell shares the strip's top row at y 0.
  POINT P(double x, double y) const { return POINT{x0_ + S(x), S(y)}; }

  void Rect(double l, double t, double r, double b, COLORREF fill, COLORREF line, double width = 1) {
    Use(fill, line, width);
    Rectangle(dc_, x0_ + S(l), S(t), x0_ + S(r), S(b));
    Done();
  }
  void Ellipse(double l, double t, double r, double b, COLORREF fill, COLORREF line, double width = 1) {
    Use(fill, line, width);
    ::Ellipse(dc_, x0_ + S(l), S(t), x0_ + S(r), S(b));
    Done();
  }
  // POINT holds whole units, so polygon corners cannot be fractional as Rect's edges can.
  void Polygon(std::initializer_list<POINT> units, COLORREF fill, COLORREF line) {
    std::vector<POINT> pts;
    for (POINT u : units) pts.push_back(P(u.x, u.y));
    Use(fill, line, 1);
    ::Polygon(dc_, pts.data(), static_cast<int>(pts.size()));
    Done();
  }
  void Line(std::initializer_list<POINT> units, COLORREF colour, double width) {
    std::vector<POINT> pts;
    for (POINT u : units) pts.push_back(P(u.x, u.y));
    // The pen is never thinner than one pixel: width 1 gives S(1) = 1 at size 16 and 2 at size 32.
    HPEN pen = CreatePen(PS_SOLID, std::max(1, S(width)), colour);
    HGDIOBJ old = SelectObject(dc_, pen);
    Polyline(dc_, pts.data(), static_cast<int>(pts.size()));
    SelectObject(dc_, old);
    DeleteObject(pen);
  }
  void Arc(double l, double t, double r, double b, POINT from, POINT to, COLORREF colour, double width) {
    HPEN pen = CreatePen(PS_SOLID, std::max(1, S(width)), colour);
    HGDIOBJ old = SelectObject(dc_, pen);
    // The two points only pick where the arc starts and stops on the ellipse; GDI draws it
    // counterclockwise by default.
    const POINT f = P(from.x, from.y), e = P(to.x, to.y);
    ::Arc(dc_, x0_ + S(l), S(t), x0_ + S(r), S(b), f.x, f.y, e.x, e.y);
    SelectObject(dc_, old);
    DeleteObject(pen);
  }
  void Text(const wchar_t* s, COLORREF colour) {
    LOGFONTW lf{};
    // A negative height asks for that character height, so 13 units give 13 pixels at size 16.
    lf.lfHeight = -S(13);
    lf.lfWeight = FW_BOLD;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    HFONT f = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc_, f);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, colour);
    // The text is centred in this picture's cell only, not in the whole strip.
    RECT r{x0_, 0, x0_ + size_, size_};
    DrawTextW(dc_, s, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc_, old);
    DeleteObject(f);
  }

 private:
  // Each call must be followed by Done before the next, since it overwrites the saved old objects
  // and the new brush and pen.
  void Use(COLORREF fill, COLORREF line, double width) {
    brush_ = CreateSolidBrush(fill);
    pen_ = CreatePen(PS_SOLID, std::max(1, S(width)), line);
    oldBrush_ = SelectObject(dc_, brush_);
    oldPen_ = SelectObject(dc_, pen_);
  }
  void Done() {
    SelectObject(dc_, oldBrush_);
    SelectObject(dc_, oldPen_);
    DeleteObject(brush_);
    DeleteObject(pen_);
  }
  HDC dc_;
  int x0_, size_;
  HBRUSH brush_ = nullptr;
  HPEN pen_ = nullptr;
  HGDIOBJ oldBrush_ = nullptr, oldPen_ = nullptr;
};

constexpr COLORREF kInk = RGB(40, 40, 40);

// Indexes 0..7 give the images' order in the list; any other index draws nothing and leaves the
// cell in the mask colour.
void DrawPicture(Painter& p, int index) {
  switch (index) {
    case 0:  // mail: an envelope
      p.Rect(1, 3.5, 15, 12.5, RGB(255, 255, 255), kInk);
      p.Line({{1, 4}, {8, 9}, {15, 4}}, kInk, 1);
      break;
    case 1:  // load: an open folder
      p.Polygon({{1, 3}, {6, 3}, {7, 5}, {14, 5}, {14, 13}, {1, 13}}, RGB(240, 200, 80), RGB(150, 110, 20));
      p.Polygon({{3, 7}, {15, 7}, {13, 13}, {1, 13}}, RGB(255, 224, 120), RGB(150, 110, 20));
      break;
    case 2:  // save: a disk
      p.Rect(1.5, 1.5, 14.5, 14.5, RGB(50, 90, 170), RGB(20, 40, 100));
      p.Rect(4, 2, 12, 7, RGB(255, 255, 255), RGB(255, 255, 255));
      p.Rect(5, 10, 11, 14, RGB(200, 200, 210), RGB(200, 200, 210));
      break;
    case 3:  // update: a round arrow
      p.Arc(2, 2, 14, 14, {14, 5}, {8, 2}, RGB(20, 140, 40), 2);
      p.Polygon({{9, 0}, {9, 5}, {5, 2}}, RGB(20, 140, 40), RGB(20, 140, 40));
      break;
    case 4:  // check logs: a page with a tick
      p.Rect(2, 1, 12, 15, RGB(255, 255, 255), kInk);
      p.Line({{4, 4}, {10, 4}}, RGB(150, 150, 150), 1);
      p.Line({{4, 6}, {10, 6}}, RGB(150, 150, 150), 1);
      p.Line({{5, 10}, {8, 13}, {15, 5}}, RGB(200, 0, 0), 2);
      break;
    case 5:  // settings: a gear
      for (int k = 0; k < 8; ++k) {
        // Eight spokes 45 degrees apart run from radius 4 to radius 7 around (8, 8); k = 2 gives a
        // line from (8, 12) to (8, 15).
        const double a = k * 3.14159265 / 4;
        p.Line({{static_cast<LONG>(std::lround(8 + 4 * std::cos(a))),
                 static_cast<LONG>(std::lround(8 + 4 * std::sin(a)))},
                {static_cast<LONG>(std::lround(8 + 7 * std::cos(a))),
                 static_cast<LONG>(std::lround(8 + 7 * std::sin(a)))}},
               RGB(90, 90, 100), 2.5);
      }
      p.Ellipse(3, 3, 13, 13, RGB(150, 150, 160), RGB(90, 90, 100));
      p.Ellipse(6, 6, 10, 10, kMask, RGB(90, 90, 100));
      break;
    case 6:  // help: a question mark on a blue disc
      p.Ellipse(0.5, 0.5, 15.5, 15.5, RGB(30, 100, 200), RGB(20, 60, 140));
      p.Text(L"?", RGB(255, 255, 255));
      break;
    case 7:  // exit: a red cross
      p.Line({{3, 3}, {13, 13}}, RGB(200, 30, 30), 3);
      p.Line({{13, 3}, {3, 13}}, RGB(200, 30, 30), 3);
      break;
    default:
      break;
  }
}

}  // namespace

int ToolbarImageSize(int dpi) {
  // 96 dpi gives 16, 120 and 144 give 24, and 192 gives 32.
  return dpi <= 96 ? 16 : dpi <= 144 ? 24 : 32;
}

HIMAGELIST MakeCommandImages(int size) {
  constexpr int kCount = 8;
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, kCount, 0);
  if (!list) return nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made compatible with the screen, because a fresh memory DC holds a monochrome
  // bitmap.
  HBITMAP strip = CreateCompatibleBitmap(screen, size * kCount, size);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, strip);
  HBRUSH mask = CreateSolidBrush(kMask);
  RECT all{0, 0, size * kCount, size};
  FillRect(dc, &all, mask);
  DeleteObject(mask);
  for (int i = 0; i < kCount; ++i) {
    Painter p(dc, i * size, size);
    DrawPicture(p, i);
  }
  // The strip is taken out of the DC before the image list reads it.
  SelectObject(dc, old);
  DeleteDC(dc);
  // Splits the strip into size-wide images, with their masks taken from kMask.
  ImageList_AddMasked(list, strip, kMask);
  DeleteObject(strip);
  return list;
}

}  // namespace rw::gui
