#pragma once
// The toolbar's pictures, one per command, drawn at the size the screen needs rather than
// scaled from a bitmap: an envelope (mail), a folder (load), a disk (save), a round arrow
// (update), a page with a tick (check logs), a gear (settings), a question mark (help) and a
// cross (exit).

#include "gui/win.h"

namespace rw::gui {

// The picture size for a DPI: 16 pixels at 96 DPI, 24 up to 144, 32 above.
int ToolbarImageSize(int dpi);
// An image list of the eight pictures in the commands' order, `size` pixels square; the caller
// owns it (ImageList_Destroy).
HIMAGELIST MakeCommandImages(int size);

}  // namespace rw::gui
