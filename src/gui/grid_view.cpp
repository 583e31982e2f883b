/*
 * Shows a table in a virtual report-style list view, fetching cell texts on demand and converting
 * the table's bytes to UTF-16 through the chosen text encoding. Refresh rebuilds the columns from
 * row 0 and sets the item count to the rows below it, sizing each column to its measured texts
 * unless the user dragged it under the same title. The subclass procedure hit-tests each mouse
 * move and calls Hover, which shows a tracked tooltip under a cell only when CutCellTip finds its
 * text wider than the column. OnNotify answers the view's text requests and records header drags
 * into dragged_. Create must run first, since every other method uses the view, table and tooltip
 * it stores.
 */
#include "gui/grid_view.h"

#include <algorithm>

namespace rw::gui {
namespace {

// Columns are sized from at most this many rows: enough for any game's table, bounded for a
// crafted log of 65,535 rows.
constexpr int kRowsMeasured = 400;
// A column sized to its texts is at most this wide (at 96 DPI); a longer text shows in full as
// the cell's tooltip.
constexpr int kMaxAutoWidth = 320;
// Added to the widest measured text so that the text clears the cell's margins.
constexpr int kCellPadding = 14;

}  // namespace

void GridView::Create(HWND parent, int id, const TCellTable& table, const TextEncoding* text, HWND tips) {
  table_ = &table;
  text_ = text;
  tips_ = tips;
  view_.Attach(CreateChildW(parent, WC_LISTVIEWW, L"",
                            WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, id,
                            WS_EX_CLIENTEDGE));
  view_.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  // The subclass keeps `this` as its data, so this object must stay at the same address for as
  // long as the view exists.
  SetWindowSubclass(view_.Handle(), &GridView::SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
  if (tips_) {
    TOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    ti.hwnd = view_.Handle();
    // Hover finds this tool again through GetDlgCtrlID of the view, so both places must use the
    // control id.
    ti.uId = static_cast<UINT_PTR>(id);
    ti.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

int GridView::TextWidth(const std::wstring& s) const {
  if (s.empty()) return 0;
  return static_cast<int>(
      SendMessageW(view_.Handle(), LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(s.c_str())));
}

std::wstring GridView::CellText(int item, int subItem) const {
  // Item i is table row i+1 because row 0 holds the titles; an empty cell skips the conversion.
  const std::string_view s = table_->CellView(subItem, item + 1);
  return s.empty() ? std::wstring() : Widen(Enc().ToUtf8(s));
}

void GridView::Refresh(const Dpi& dpi) {
  const TCellTable& t = *table_;
  // There is always at least one column; the header row is not an item, so RowCount 5 gives 4
  // items and 0 or 1 gives none.
  const int want = std::max(1, static_cast<int>(t.ColCount()));
  const int rows = std::max(0, static_cast<int>(t.RowCount()) - 1);
  SendMessageW(view_.Handle(), WM_SETREDRAW, FALSE, 0);
  // Surplus columns are deleted from the end, so the indexes that remain stay valid.
  for (int have = view_.ColumnCount(); have > want; --have) view_.DeleteColumn(have - 1);
  titles_.assign(static_cast<std::size_t>(want), std::string());
  dragged_.resize(static_cast<std::size_t>(want));
  for (int c = 0; c < want; ++c) {
    const std::string title = t.GetCell(c, 0);
    titles_[static_cast<std::size_t>(c)] = title;
    const std::wstring shown = Widen(Enc().ToUtf8(title));
    int width = 0;
    auto& drag = dragged_[static_cast<std::size_t>(c)];
    if (t.ColWidths(c) <= 0) {
      width = 0;  // hidden
    } else if (drag.second > 0 && drag.first == title) {
      width = drag.second;
    } else {
      drag = {};
      int widest = TextWidth(shown);
      for (int r = 0; r < std::min(rows, kRowsMeasured); ++r)
        widest = std::max(widest, TextWidth(CellText(r, c)));
      // At 96 DPI, a widest text of 100 gives 114 and one of 400 is capped at 320; an empty column
      // still gets 24.
      width = std::min(widest + dpi(kCellPadding), dpi(kMaxAutoWidth));
      width = std::max(width, dpi(24));
    }
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.pszText = const_cast<wchar_t*>(shown.c_str());
    col.cx = width;
    col.iSubItem = c;
    // Existing columns are updated in place and missing ones are inserted at index c.
    SendMessageW(view_.Handle(), c < view_.ColumnCount() ? LVM_SETCOLUMNW : LVM_INSERTCOLUMNW,
                 static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
  }
  view_.SetItemCount(rows);
  SendMessageW(view_.Handle(), WM_SETREDRAW, TRUE, 0);
  view_.Redraw();
}

std::wstring GridView::CutCellTip(int item, int subItem) const {
  if (item < 0 || subItem < 0 || item >= view_.ItemCount() || subItem >= view_.ColumnCount()) return {};
  const std::wstring text = CellText(item, subItem);
  const int width = view_.ColumnWidth(subItem);
  if (text.empty() || width <= 0) return {};
  // The view leaves a few pixels of margin on each side of a cell's text.
  return TextWidth(text) + 12 > width ? text : std::wstring();
}

void GridView::Hover(int item, int subItem) {
  // Moves within the same cell do nothing; (-1, -1) clears the hover and hides the tip.
  if (!tips_ || (item == hoverItem_ && subItem == hoverSub_)) return;
  hoverItem_ = item;
  hoverSub_ = subItem;
  tip_ = CutCellTip(item, subItem);
  TOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.hwnd = view_.Handle();
  ti.uId = static_cast<UINT_PTR>(GetDlgCtrlID(view_.Handle()));
  // The old tip is always deactivated first, so moving onto an uncut cell or leaving the view
  // hides it.
  SendMessageW(tips_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
  if (tip_.empty()) return;
  ti.lpszText = tip_.data();
  SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  RECT cell{};
  // LVM_GETSUBITEMRECT reads the subitem from top and the part wanted from left.
  cell.top = subItem;
  cell.left = LVIR_LABEL;
  SendMessageW(view_.Handle(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(item),
               reinterpret_cast<LPARAM>(&cell));
  POINT p{cell.left, cell.bottom + 2};
  ClientToScreen(view_.Handle(), &p);
  SendMessageW(tips_, TTM_TRACKPOSITION, 0, MAKELPARAM(p.x, p.y));
  SendMessageW(tips_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
}

LRESULT CALLBACK GridView::SubclassProc(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR selfPtr) {
  auto* self = reinterpret_cast<GridView*>(selfPtr);
  if (msg == WM_MOUSEMOVE) {
    LVHITTESTINFO hit{};
    // Casting through short keeps negative coordinates negative.
    hit.pt = POINT{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
    SendMessageW(h, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    self->Hover(hit.iItem, hit.iSubItem);
    // Tracking is armed again on each move so that WM_MOUSELEAVE arrives when the mouse leaves the
    // view.
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, h, 0};
    TrackMouseEvent(&tme);
  } else if (msg == WM_MOUSELEAVE || msg == WM_MOUSEWHEEL || msg == WM_VSCROLL || msg == WM_HSCROLL ||
             msg == WM_LBUTTONDOWN) {
    // Scrolling, the wheel or a click move the cells under the tip, so the tip is hidden.
    self->Hover(-1, -1);
  } else if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(h, &GridView::SubclassProc, 1);
  }
  return DefSubclassProc(h, msg, w, l);
}

int GridView::RowHeight() const {
  RECT r{};
  // LVM_GETITEMRECT reads the part wanted from left.
  r.left = LVIR_BOUNDS;
  if (view_.ItemCount() > 0 &&
      SendMessageW(view_.Handle(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)) && r.bottom > r.top)
    return r.bottom - r.top;
  // No row yet: the font's height and the view's spacing.
  const DWORD spacing = static_cast<DWORD>(SendMessageW(view_.Handle(), LVM_GETITEMSPACING, TRUE, 0));
  // The high word is the vertical spacing; 17 is used when the view reports none.
  const int h = HIWORD(spacing);
  return h > 0 ? h : 17;
}

int GridView::HeaderHeight() const {
  RECT r{};
  GetWindowRect(view_.Header(), &r);
  return r.bottom > r.top ? r.bottom - r.top : 20;
}

bool GridView::OnNotify(const NMHDR* n, LRESULT& result) {
  if (n->hwndFrom == view_.Handle()) {
    if (n->code == LVN_GETDISPINFOA) {
      auto* d = reinterpret_cast<NMLVDISPINFOA*>(const_cast<NMHDR*>(n));
      if ((d->item.mask & LVIF_TEXT) && d->item.pszText && d->item.cchTextMax > 0) {
        const std::string_view s = table_->CellView(d->item.iSubItem, d->item.iItem + 1);
        // The copy is cut to the buffer's size less one byte, so the terminator always fits.
        const std::size_t len = std::min(s.size(), static_cast<std::size_t>(d->item.cchTextMax - 1));
        std::copy_n(s.data(), len, d->item.pszText);
        d->item.pszText[len] = 0;
      }
      result = 0;
      return true;
    }
    if (n->code == LVN_GETDISPINFOW) {
      // The texts are bytes of the text code page, converted as the CLI converts them.
      auto* d = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(n));
      if ((d->item.mask & LVIF_TEXT) && d->item.pszText && d->item.cchTextMax > 0) {
        cell_ = CellText(d->item.iItem, d->item.iSubItem);
        const std::size_t len = std::min(cell_.size(), static_cast<std::size_t>(d->item.cchTextMax - 1));
        std::copy_n(cell_.data(), len, d->item.pszText);
        d->item.pszText[len] = 0;
      }
      result = 0;
      return true;
    }
    return false;
  }
  if (n->hwndFrom != view_.Header()) return false;
  const auto* h = reinterpret_cast<const NMHEADERW*>(n);
  // A hidden column stays hidden: its divider cannot be dragged open.
  if (n->code == HDN_BEGINTRACKA || n->code == HDN_BEGINTRACKW || n->code == HDN_DIVIDERDBLCLICKA ||
      n->code == HDN_DIVIDERDBLCLICKW) {
    const int col = h->iItem;
    // TRUE cancels the drag or double-click sizing, but only for a hidden column within the table.
    result = (col >= 0 && col < table_->ColCount() && table_->ColWidths(col) <= 0) ? TRUE : FALSE;
    return true;
  }
  // A width the user gave a column is kept when the table is filled again.
  if (n->code == HDN_ENDTRACKA || n->code == HDN_ENDTRACKW) {
    const int col = h->iItem;
    if (col >= 0 && static_cast<std::size_t>(col) < dragged_.size() && h->pitem &&
        (h->pitem->mask & HDI_WIDTH))
      dragged_[static_cast<std::size_t>(col)] = {titles_[static_cast<std::size_t>(col)], h->pitem->cxy};
    result = 0;
    // Returning false lets the notification go on to the parent's own handling.
    return false;
  }
  return false;
}

}  // namespace rw::gui
