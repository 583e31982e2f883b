#include "gui/grid_view.h"

#include <algorithm>

namespace rw::gui {
namespace {

int ShownWidth(const TCellTable& t, int col, const Dpi& dpi) {
  const int w = t.ColWidths(col);
  return w <= 0 ? 0 : dpi(w);
}

}  // namespace

void GridView::Create(HWND parent, int id, const TCellTable& table) {
  table_ = &table;
  view_.Attach(CreateChild(parent, WC_LISTVIEWA, "",
                           WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, id,
                           WS_EX_CLIENTEDGE));
  view_.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
}

void GridView::Refresh(const Dpi& dpi) {
  const TCellTable& t = *table_;
  const int want = std::max(1, static_cast<int>(t.ColCount()));
  SendMessageA(view_.Handle(), WM_SETREDRAW, FALSE, 0);
  for (int have = view_.ColumnCount(); have > want; --have) view_.DeleteColumn(have - 1);
  for (int c = 0; c < want; ++c) {
    const std::string text = t.GetCell(c, 0);
    if (c < view_.ColumnCount()) {
      view_.SetColumn(c, text, ShownWidth(t, c, dpi));
    } else {
      view_.InsertColumn(c, text, ShownWidth(t, c, dpi));
    }
  }
  view_.SetItemCount(std::max(0, static_cast<int>(t.RowCount()) - 1));
  SendMessageA(view_.Handle(), WM_SETREDRAW, TRUE, 0);
  view_.Redraw();
}

bool GridView::OnNotify(const NMHDR* n, LRESULT& result) const {
  if (n->hwndFrom == view_.Handle()) {
    if (n->code == LVN_GETDISPINFOA) {
      auto* d = reinterpret_cast<NMLVDISPINFOA*>(const_cast<NMHDR*>(n));
      if ((d->item.mask & LVIF_TEXT) && d->item.pszText && d->item.cchTextMax > 0) {
        const std::string_view s = table_->CellView(d->item.iSubItem, d->item.iItem + 1);
        const std::size_t len = std::min(s.size(), static_cast<std::size_t>(d->item.cchTextMax - 1));
        std::copy_n(s.data(), len, d->item.pszText);
        d->item.pszText[len] = 0;
      }
      result = 0;
      return true;
    }
    if (n->code == LVN_GETDISPINFOW) {
      // The texts are bytes of the ANSI code page; a view that asks in UTF-16 gets them converted.
      auto* d = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(n));
      if ((d->item.mask & LVIF_TEXT) && d->item.pszText && d->item.cchTextMax > 0) {
        const std::string_view s = table_->CellView(d->item.iSubItem, d->item.iItem + 1);
        d->item.pszText[0] = 0;
        if (!s.empty()) {
          const int got = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()),
                                              d->item.pszText, d->item.cchTextMax - 1);
          d->item.pszText[std::max(0, got)] = 0;
        }
      }
      result = 0;
      return true;
    }
    return false;
  }
  // A hidden column stays hidden: its divider cannot be dragged open.
  if (n->hwndFrom == view_.Header() && (n->code == HDN_BEGINTRACKA || n->code == HDN_BEGINTRACKW ||
                                        n->code == HDN_DIVIDERDBLCLICKA || n->code == HDN_DIVIDERDBLCLICKW)) {
    const int col = reinterpret_cast<const NMHEADERA*>(n)->iItem;
    result = (col >= 0 && col < table_->ColCount() && table_->ColWidths(col) <= 0) ? TRUE : FALSE;
    return true;
  }
  return false;
}

}  // namespace rw::gui
