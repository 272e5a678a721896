// The WAV reader and the signal view: any file is shown or refused, in every mode, and a header
// that claims gigabytes costs only the bytes the file holds.
#include "common/pixel_surface.h"
#include "fuzz_input.h"
#include "viewer/wave_data.h"
#include "viewer/wave_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace sky;
  fuzz::MemoryFile file(bytes, size);
  if (!file.Ok()) return 0;
  WaveData wave;
  if (ReadWaveFile(file.Path(), wave) == WaveReadResult::kAccepted) {
    fuzz::Require(wave.bytes.size() <= size, "no more bytes than the file holds");
  }
  // The width and the fill come from the input's last byte, so the fuzzer explores them too.
  const uint8_t last = size > 0 ? bytes[size - 1] : 0;
  const int width = 1 + last % kSpectrogramColumns;
  for (const ViewMode mode : {ViewMode::kOscillogram, ViewMode::kSpectrogram}) {
    WaveView view;
    view.SetViewMode(mode);
    view.SetFillMode(last & 1);
    if (view.FileView(file.Path(), width, kViewHeight) != WaveReadResult::kAccepted) continue;
    PixelSurface surface(width, kViewHeight);
    view.PaintView(surface);
    view.SetContrast(1 + last % 99);
    view.PaintView(surface);
  }
  return 0;
}
