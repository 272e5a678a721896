#include "viewer/wave_view.h"

#include <algorithm>

#include "viewer/duration_text.h"

namespace sky::viewer {

WaveView::WaveView()
    : columns_(std::make_unique<SpectrumColumns>()), image_(std::make_unique<SpectrumImage>()) {
  for (auto& column : *columns_) column.fill(0);
  for (auto& column : *image_) column.fill(0);
}

FileViewOutcome WaveView::FileView(const std::filesystem::path& path, int width, int height) {
  width = std::clamp(width, 0, kSpectrogramColumns);
  height = std::clamp(height, 0, kMaxViewHeight);
  const std::string name = path.filename().string();
  WaveData data;
  switch (ReadWaveFile(path, data)) {
    case WaveReadResult::kNoFile:
      return FileViewOutcome::kNoFile;
    case WaveReadResult::kOpenFailed:
      label_name_ = "Файл:" + name + " - Ошибка при открытии файла!";
      return FileViewOutcome::kOpenFailed;
    case WaveReadResult::kUnsupported:
      label_name_ = "Файл:" + name + " - неподдерживаемый формат";
      label_time_ = "Время:";
      label_format_ = "Формат:";
      wave_loaded_ = false;
      return FileViewOutcome::kUnsupported;
    case WaveReadResult::kAccepted:
      break;
  }
  if (mode_ == ViewMode::kOscillogram) ComputeEnvelopes(data, width, height, upper_, lower_);
  if (mode_ == ViewMode::kSpectrogram) {
    ComputeSpectrumColumns(data, width, *columns_);
    spectrum_width_ = width;
    ColourSpectrum(*columns_, spectrum_width_, contrast_, *image_);
  }
  label_name_ = "Файл: " + name;
  label_time_ = "Время: " + DurationText(data.Size(), data.header.rate);
  label_format_ = "Формат звука: PCM, " + std::to_string(data.header.rate) + "Гц, " +
                  std::to_string(data.header.bits) + " бит, моно";
  wave_loaded_ = true;
  return FileViewOutcome::kShown;
}

void WaveView::WavBoxClear() {
  wave_loaded_ = false;
  label_name_ = "Файл:";
  label_time_ = "Время:";
  label_format_ = "Формат:";
}

void WaveView::UpDown8Changing(int contrast) {
  contrast_ = contrast;
  ColourSpectrum(*columns_, spectrum_width_, contrast_, *image_);
}

void WaveView::WaveBoxPaint(PixelSurface& surface) const {
  const int w = std::min(surface.Width(), kSpectrogramColumns);
  const int h = surface.Height();
  const bool lines = wave_loaded_ && w >= 22;
  if (mode_ == ViewMode::kOscillogram) {
    if (fill_mode_) {
      surface.SetPen(kWaveFillGreen);
      if (lines) {
        for (int x = 11; x <= w - 11; ++x) {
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
  if (mode_ == ViewMode::kSpectrogram && wave_loaded_) {
    for (int col = 0; col < w; ++col) {
      for (int r = 1; r <= 127; ++r) surface.SetPixel(col, 12 + r, (*image_)[col][128 - r]);
    }
  }
}

void WaveView::PaintView(PixelSurface& surface) const {
  surface.Fill(kViewBackground);
  WaveBoxPaint(surface);
}

}  // namespace sky::viewer
