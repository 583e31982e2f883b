#pragma once
// A grid: a report-view list bound to a TCellTable as a virtual list. Row 0 of the table is
// the header; the view asks the table for the texts it paints, so a change of the table costs
// a Refresh (columns and row count), never a copy of its cells. Texts are the text code page's
// bytes and reach the view as UTF-16, so they read the same under any ANSI code page.

#include <string>
#include <vector>

#include "common/codepage.h"
#include "gui/win.h"
#include "model/cell_table.h"

namespace rw::gui {

class GridView {
 public:
  GridView() = default;
  // `text` is the code page of the table's texts, read at each use (null: the default one).
  // `tips` is the tooltip control that shows a cut cell's whole text.
  void Create(HWND parent, int id, const TCellTable& table, const TextEncoding* text, HWND tips);
  // Rebuilds the columns (titles from row 0; 0 or -1 in ColWidths hides a column, the others
  // are as wide as their titles and texts, or as the user dragged them) and the row count from
  // the table, and repaints.
  void Refresh(const Dpi& dpi);
  // Answers the view's requests for texts; true when the notification was this grid's.
  bool OnNotify(const NMHDR* n, LRESULT& result);
  // The mouse rests on a cell: its whole text shows as a tooltip when the column cuts it.
  void Hover(int item, int subItem);

  // A cell's text as shown (UTF-16), and its text for a tooltip: the whole text when the column
  // is too narrow for it, else "".
  std::wstring CellText(int item, int subItem) const;
  std::wstring CutCellTip(int item, int subItem) const;

  const ListView& View() const { return view_; }
  const TCellTable& Table() const { return *table_; }
  // The height of one row and of the header, in pixels, as the view draws them.
  int RowHeight() const;
  int HeaderHeight() const;

 private:
  static LRESULT CALLBACK SubclassProc(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR self);
  TextEncoding Enc() const { return text_ ? *text_ : TextEncoding{}; }
  int TextWidth(const std::wstring& s) const;

  ListView view_;
  const TCellTable* table_ = nullptr;
  const TextEncoding* text_ = nullptr;
  HWND tips_ = nullptr;
  std::wstring cell_;  // the text handed to the view last (it reads it after the notification)
  // Widths the user dragged, by column, with the title they were dragged under (kept while the
  // column keeps its title).
  std::vector<std::pair<std::string, int>> dragged_;
  std::vector<std::string> titles_;
  int hoverItem_ = -1, hoverSub_ = -1;
  std::wstring tip_;
};

}  // namespace rw::gui
