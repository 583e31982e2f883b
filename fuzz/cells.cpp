// The cell stream load: whatever a stream makes of a table saves to a stream that loads back to
// the same table, and saving that table again gives the same bytes.
#include "fuzz_support.h"
#include "model/cell_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rw;
  // Several tables from one stream, as a log's table loads them one after another.
  CellStream stream{std::string(reinterpret_cast<const char*>(data), size), 0};
  for (int k = 0; k < 5 && !stream.exhausted(); ++k) {
    const std::size_t before = stream.pos;
    TCellTable table;
    const Status loaded = table.LoadCells(stream);
    RW_FUZZ_CHECK(stream.pos <= stream.data.size());
    RW_FUZZ_CHECK(table.ColCount() >= 1 && table.RowCount() >= 1);
    RW_FUZZ_CHECK(static_cast<std::int64_t>(table.ColCount()) * table.RowCount() <= TCellTable::kMaxCells);

    const std::string saved = table.SaveCells();
    CellStream again{saved, 0};
    TCellTable copy;
    RW_FUZZ_CHECK(copy.LoadCells(again).ok());
    RW_FUZZ_CHECK(again.exhausted());
    RW_FUZZ_CHECK(copy == table);
    RW_FUZZ_CHECK(copy.SaveCells() == saved);
    if (!loaded || stream.pos == before) break;
  }
  return 0;
}
