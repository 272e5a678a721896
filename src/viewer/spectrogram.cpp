#include "viewer/spectrogram.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "viewer/spectrum_color.h"

namespace sky {

namespace {

// A frame's spectrum; frames beyond the bytes the file holds are all zeros, and frames that
// lie wholly there share one spectrum, computed once by the caller.
FrameMagnitudes SpectrumAt(const WaveData& data, size_t offset, const FrameMagnitudes& missing) {
  const size_t present = data.bytes.size();
  if (offset + kFrameSamples <= present)
    return FrameSpectrum(data.bytes.data() + offset, data.header.rate);
  if (offset >= present) return missing;
  uint8_t frame[kFrameSamples];
  for (size_t i = 0; i < kFrameSamples; ++i) frame[i] = data.Sample(offset + i);
  return FrameSpectrum(frame, data.header.rate);
}

void Fold(FrameMagnitudes& column, const FrameMagnitudes& m) {
  for (int k = 0; k < kSpectrumBins; ++k) column[k] = std::max(column[k], m[k]);
}

// Runs work(first, last) over [0, count) split into contiguous pieces, one per thread.
template <typename Work>
void Spread(size_t count, unsigned threads, size_t min_per_thread, const Work& work) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(
      std::max<size_t>(1, std::min<size_t>(threads, count / std::max<size_t>(min_per_thread, 1))));
  if (threads <= 1) {
    work(size_t{0}, count);
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (unsigned t = 1; t < threads; ++t) {
    pool.emplace_back(work, count * t / threads, count * (t + 1) / threads);
  }
  work(size_t{0}, count / threads);
  for (auto& th : pool) th.join();
}

constexpr size_t kFramesPerThread = 64;  // below this a thread costs more than it saves

}  // namespace

void ComputeSpectrumColumns(const WaveData& data, int width, SpectrumColumns& columns,
                            unsigned threads) {
  for (auto& column : columns) column.fill(0);
  width = std::clamp(width, 0, kSpectrogramColumns);
  const size_t size = data.Size();
  const size_t frames = size / kFrameSamples;
  if (frames == 0 || width == 0) return;

  const uint8_t zeros[kFrameSamples] = {};
  const FrameMagnitudes missing = FrameSpectrum(zeros, data.header.rate);

  if (static_cast<size_t>(width) >= frames) {
    // A one-column view shows the first frame rather than dividing by W - 1 = 0.
    const long double step =
        width > 1 ? static_cast<long double>(size - kFrameSamples) / (width - 1) : 0.0L;
    Spread(static_cast<size_t>(width), threads, 8, [&](size_t first, size_t last) {
      for (size_t col = first; col < last; ++col) {
        const auto offset = static_cast<size_t>(col * step);
        columns[col] = SpectrumAt(data, offset, missing);
      }
    });
    return;
  }

  // Frames map to columns in order, so splitting by column ranges keeps each column's
  // maximum on one thread. first_frame[c] is the first frame of column c.
  const long double ratio = static_cast<long double>(width) / frames;
  auto column_of = [&](size_t j) { return static_cast<size_t>(j * ratio); };
  // column_of never falls as j rises, so first_frame[c] is the first frame j with
  // column_of(j) >= c: estimated from c / ratio and settled by column_of itself. This costs per
  // column, so a header that claims gigabytes of frames costs no more than a real file.
  std::vector<size_t> first_frame(static_cast<size_t>(width) + 1, frames);
  for (size_t c = 0; c < static_cast<size_t>(width); ++c) {
    size_t j =
        std::min(frames, static_cast<size_t>(std::ceil(static_cast<long double>(c) / ratio)));
    while (j > 0 && column_of(j - 1) >= c) --j;
    while (j < frames && column_of(j) < c) ++j;
    first_frame[c] = j;
  }

  const size_t present_frames = (data.bytes.size() + kFrameSamples - 1) / kFrameSamples;
  Spread(static_cast<size_t>(width), threads, 1 + kFramesPerThread * width / frames,
         [&](size_t first_col, size_t last_col) {
           const size_t begin = first_frame[first_col];
           const size_t end = first_frame[last_col];
           for (size_t j = begin; j < end; ++j) {
             const size_t col = column_of(j);
             if (j >= present_frames) {
               // Every later frame lies wholly past the file's end: one spectrum per column.
               for (size_t c = col; c < last_col; ++c) Fold(columns[c], missing);
               break;
             }
             Fold(columns[col], SpectrumAt(data, j * kFrameSamples, missing));
           }
         });
}

void ColorSpectrum(const SpectrumColumns& columns, int width, int contrast, SpectrumImage& image) {
  width = std::clamp(width, 0, kSpectrogramColumns);
  for (int col = 0; col < width; ++col) {
    for (int k = 0; k < kSpectrumBins; ++k) {
      const auto v = static_cast<int64_t>(columns[col][k]) * contrast;
      image[col][k] = SpectrumColor(static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)));
    }
  }
}

}  // namespace sky
