#include "viewer/envelope.h"

#include <cstdlib>

namespace sky {

namespace {

struct Walker {
  long double size;
  long double span;  // W - 10
  long double rows;  // H - 30
  Envelope& upper;
  Envelope& lower;
  int column = 0;
  int high = 0;
  int low = 0;

  int ColumnOf(size_t i) const {
    return static_cast<int>(static_cast<long double>(i) / size * span + 5);
  }
  int HeightOf(uint8_t s) const { return static_cast<int>(rows * (s / 255.0L)) + 15; }

  void Add(int x, int y) {
    // Views narrower than 10 columns map the last samples left of column 0.
    if (x < 0 || x >= kEnvelopeColumns) return;
    if (x != column) {
      column = x;
      upper[x] = lower[x] = static_cast<uint8_t>(y);
      high = low = y;
    } else if (y > high) {
      high = y;
      upper[x] = static_cast<uint8_t>(y);
    } else if (y < low) {
      low = y;
      lower[x] = static_cast<uint8_t>(y);
    }
  }
};

}  // namespace

void ComputeEnvelopes(const WaveData& data, int width, int height, Envelope& upper,
                      Envelope& lower) {
  const size_t size = data.Size();
  if (size == 0) return;
  Walker w{static_cast<long double>(size), static_cast<long double>(width - 10),
           static_cast<long double>(height - 30), upper, lower};
  const size_t present = data.bytes.size();
  for (size_t i = 0; i < present; ++i) w.Add(w.ColumnOf(i), w.HeightOf(data.bytes[i]));
  if (present == size) return;

  // The bytes the file lacks all read as 0, so within a column only the first of them can
  // change anything. With at least one sample per column every column from the first to the
  // last is hit (leftwards in a view narrower than 10 columns), so the tail is handled per
  // column instead of per missing byte.
  const int floor_height = w.HeightOf(0);
  const size_t tail = size - present;
  const auto columns_spanned = static_cast<size_t>(std::abs(width - 10));
  if (tail <= static_cast<size_t>(kEnvelopeColumns) || size < columns_spanned) {
    for (size_t i = present; i < size; ++i) w.Add(w.ColumnOf(i), floor_height);
    return;
  }
  const int first = w.ColumnOf(present);
  const int last = w.ColumnOf(size - 1);
  const int step = last >= first ? 1 : -1;
  for (int x = first;; x += step) {
    w.Add(x, floor_height);
    if (x == last) break;
  }
}

}  // namespace sky
