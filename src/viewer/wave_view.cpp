/*
 * Turns a WAV file into label texts and picture data, and paints that data on request. FileView
 * reads the file and computes only what the current mode needs; PaintPicture works from the stored
 * arrays and never reads the file. waveLoaded_ decides whether a picture is drawn at all.
 */
#include "viewer/wave_view.h"

#include <algorithm>

#include "viewer/duration_text.h"

namespace sky {

WaveView::WaveView()
    : columns_(std::make_unique<SpectrumColumns>()), image_(std::make_unique<SpectrumImage>()) {
  for (auto& column : *columns_) column.fill(0);
  for (auto& column : *image_) column.fill(0);
}

WaveReadResult WaveView::FileView(const std::filesystem::path& path, int width, int height) {
  width = std::clamp(width, 0, kSpectrogramColumns);
  height = std::clamp(height, 0, kMaxViewHeight);
  const std::string name = path.filename().string();
  WaveData data;
  const WaveReadResult read = ReadWaveFile(path, data);
  // Only an accepted file replaces the picture data. A missing file changes nothing, and a failed
  // open changes only the name label, so the earlier picture stays.
  switch (read) {
    case WaveReadResult::kNoFile:
      return read;
    case WaveReadResult::kOpenFailed:
      labelName_ = "Файл:" + name + " - Ошибка при открытии файла!";
      return read;
    case WaveReadResult::kUnsupported:
      labelName_ = "Файл:" + name + " - неподдерживаемый формат";
      labelTime_ = "Время:";
      labelFormat_ = "Формат:";
      waveLoaded_ = false;
      return read;
    case WaveReadResult::kAccepted:
      break;
  }
  if (mode_ == ViewMode::kOscillogram) ComputeEnvelopes(data, width, height, upper_, lower_);
  if (mode_ == ViewMode::kSpectrogram) {
    ComputeSpectrumColumns(data, width, *columns_);
    // Kept so that SetContrast can recolor the same columns later without the file.
    spectrumWidth_ = width;
    ColorSpectrum(*columns_, spectrumWidth_, contrast_, *image_);
  }
  labelName_ = "Файл: " + name;
  labelTime_ = "Время: " + DurationText(data.Size(), data.header.rate);
  labelFormat_ = "Формат звука: PCM, " + std::to_string(data.header.rate) + "Гц, " +
                 std::to_string(data.header.bits) + " бит, моно";
  waveLoaded_ = true;
  return read;
}

void WaveView::Clear() {
  waveLoaded_ = false;
  labelName_ = "Файл:";
  labelTime_ = "Время:";
  labelFormat_ = "Формат:";
}

void WaveView::SetContrast(int contrast) {
  contrast_ = contrast;
  ColorSpectrum(*columns_, spectrumWidth_, contrast_, *image_);
}

void WaveView::PaintPicture(PixelSurface& surface) const {
  const int w = std::min(surface.Width(), kSpectrogramColumns);
  const int h = surface.Height();
  // The curves run from x = 11 to w - 11, so 22 is the smallest width that leaves a column: x = 11
  // alone.
  const bool lines = waveLoaded_ && w >= 22;
  if (mode_ == ViewMode::kOscillogram) {
    // The fill goes first so that the lime outlines are painted over it.
    if (fillMode_) {
      surface.SetPen(kWaveFillGreen);
      if (lines) {
        for (int x = 11; x <= w - 11; ++x) {
          // Envelope values count up from the bottom edge while y counts down from the top, hence
          // h minus the value.
          surface.MoveTo(x, h - upper_[x]);
          surface.LineTo(x, h - lower_[x]);
        }
      }
    }
    surface.SetPen(kWaveLime);
    for (const Envelope* e : {&upper_, &lower_}) {
      surface.MoveTo(10, h - (*e)[10]);
      if (lines) {
        for (int x = 11; x <= w - 11; ++x) surface.LineTo(x, h - (*e)[x]);
      }
    }
  }
  if (mode_ == ViewMode::kSpectrogram && waveLoaded_) {
    for (int col = 0; col < w; ++col) {
      // High bins are at the top: r = 1 puts bin 127 at y = 13, r = 127 puts bin 1 at y = 139. Bin
      // 0 is not drawn.
      for (int r = 1; r <= 127; ++r) surface.SetPixel(col, 12 + r, (*image_)[col][128 - r]);
    }
  }
}

void WaveView::PaintView(PixelSurface& surface) const {
  surface.Fill(kViewBackground);
  PaintPicture(surface);
}

}  // namespace sky
