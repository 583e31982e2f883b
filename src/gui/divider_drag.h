#pragma once
// The mouse's drag of one of the dividers between the main window's bands.

#include <functional>
#include <utility>

#include "gui/win.h"

namespace rw::gui {

// Holds the divider the left button went down on until the button comes up or the window loses
// the mouse. Each move asks the window to move the divider by what the mouse moved since the
// last place the divider followed it to, so the divider finds the mouse again after a band's
// minimum height stopped it.
class DividerDrag {
 public:
  // `positionOf(i)`: divider i's client y; `moveBy(i, dy)`: moves divider i by dy pixels, or as
  // far as the bands let it.
  DividerDrag(std::function<int(int)> positionOf, std::function<void(int, int)> moveBy)
      : positionOf_(std::move(positionOf)), moveBy_(std::move(moveBy)) {}

  bool Active() const { return index_ >= 0; }

  // The button went down at client y over divider `index` of `window` (-1: over none).
  void Start(HWND window, int index, int y) {
    index_ = index;
    if (index_ < 0) return;
    lastY_ = y;
    SetCapture(window);
  }

  void MoveTo(int y) {
    if (index_ < 0) return;
    const int before = positionOf_(index_);
    moveBy_(index_, y - lastY_);
    lastY_ += positionOf_(index_) - before;
  }

  // The button came up (the capture is released) or the mouse was taken away (it is gone).
  void Stop(bool releaseCapture) {
    if (index_ < 0) return;
    index_ = -1;
    if (releaseCapture) ReleaseCapture();
  }

 private:
  std::function<int(int)> positionOf_;
  std::function<void(int, int)> moveBy_;
  int index_ = -1;
  int lastY_ = 0;
};

}  // namespace rw::gui
