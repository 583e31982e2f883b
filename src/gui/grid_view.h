#pragma once
// A grid: a report-view list bound to a TCellTable as a virtual list. Row 0 of the table is
// the header; the view asks the table for the texts it paints, so a change of the table costs
// a Refresh (columns and row count), never a copy of its cells.

#include "gui/win.h"
#include "model/cell_table.h"

namespace rw::gui {

class GridView {
 public:
  GridView() = default;
  void Create(HWND parent, int id, const TCellTable& table);
  // Rebuilds the columns (titles from row 0, widths from ColWidths; 0 or -1 hides a column)
  // and the row count from the table, and repaints.
  void Refresh(const Dpi& dpi);
  // Answers the view's requests for texts; true when the notification was this grid's.
  bool OnNotify(const NMHDR* n, LRESULT& result) const;

  const ListView& View() const { return view_; }
  const TCellTable& Table() const { return *table_; }

 private:
  ListView view_;
  const TCellTable* table_ = nullptr;
};

}  // namespace rw::gui
