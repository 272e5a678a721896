// The event grid as the window shows it (its table panel over the table's model, offscreen): one
// append at the end of a table of N rows, and a jump of the view to the last row and back.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <string>

#include "eventlog/event_table.h"
#include "ui/event_table_model.h"
#include "ui/event_table_panel.h"

namespace {

QApplication* App() {
  static int argc = 1;
  static char name[] = "bench_window_grid";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return app;
}

std::vector<sky::EventRow> Rows(int n) {
  std::vector<sky::EventRow> rows(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    rows[static_cast<size_t>(i)] = {std::to_string(i + 1), "1_1_2026_0-0_" + std::to_string(i),
                                    " 1.25", ""};
  }
  return rows;
}

// A table of n rows in the window's grid, 415 x 200, on the (offscreen) screen.
struct ShownGrid {
  explicit ShownGrid(int n) : panel(table, &window), view(*window.findChild<QTableView*>()) {
    table.SetLoadedRows(Rows(n));
    window.resize(415, 260);
    panel.Place(0, 216, 415);  // the grid 415 x 200 above its status row
    window.show();
    QApplication::processEvents();
  }
  QApplication* app = App();  // before the first widget
  sky::EventTable table;
  QWidget window;
  sky::EventTablePanel panel;
  QTableView& view;
};

// One append to a table of state.range(0) rows shown in a grid; the row is removed again outside
// the timing so every iteration appends at the same size.
void BM_AppendToShownTable(benchmark::State& state) {
  ShownGrid grid(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    grid.table.AppendEventRow("2_1_2026_0-0_0", " 0.50", "+");
    QApplication::processEvents();
    state.PauseTiming();
    grid.table.DeleteCurrentRow();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AppendToShownTable)->Arg(10)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The view jumps to the last row and back to the first, painting both.
void BM_ScrollEndToEnd(benchmark::State& state) {
  ShownGrid grid(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    grid.view.scrollToBottom();
    grid.view.repaint();
    grid.view.scrollToTop();
    grid.view.repaint();
  }
}
BENCHMARK(BM_ScrollEndToEnd)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
