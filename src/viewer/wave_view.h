// The signal view's state: the labels and pictures of the last viewed WAV file, in the
// oscillogram or the spectrogram mode, and the painting of them onto a pixel surface.
// Main thread only (the window's handlers call it).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "viewer/envelope.h"
#include "viewer/pixel_surface.h"
#include "viewer/spectrogram.h"

namespace sky::viewer {

enum class ViewMode { kNone, kOscillogram, kSpectrum, kSpectrogram };

constexpr int kViewHeight = 157;
constexpr int kMaxViewHeight = 270;  // the envelope heights must fit their 8-bit entries
constexpr Colour kViewBackground = Rgb(5, 22, 5);
constexpr Colour kWaveLime = Rgb(0, 255, 0);
constexpr Colour kWaveFillGreen = Rgb(0, 128, 0);

enum class FileViewOutcome { kNoFile, kOpenFailed, kUnsupported, kShown };

class WaveView {
 public:
  WaveView();

  // Reads the file and prepares the pictures of the current mode for a view of width x height
  // (width is limited to 613 columns, height to 270 rows).
  FileViewOutcome FileView(const std::filesystem::path& path, int width, int height);
  void WavBoxClear();
  // Draws the current picture over what the surface holds (the window paints the background).
  void WaveBoxPaint(PixelSurface& surface) const;
  // The whole view as the window shows it: background, then the picture.
  void PaintView(PixelSurface& surface) const;

  void n12Click() { fill_mode_ = !fill_mode_; }
  void SetFillMode(bool on) { fill_mode_ = on; }
  bool FillMode() const { return fill_mode_; }

  // The window's mode handlers set the mode and then re-view the current file.
  void SetViewMode(ViewMode mode) { mode_ = mode; }
  ViewMode Mode() const { return mode_; }

  // The contrast control's step: recolours the stored magnitudes, never reads the file.
  void UpDown8Changing(int contrast);
  int Contrast() const { return contrast_; }

  bool WaveLoaded() const { return wave_loaded_; }
  const std::string& LabelName() const { return label_name_; }
  const std::string& LabelTime() const { return label_time_; }
  const std::string& LabelFormat() const { return label_format_; }

  const Envelope& UpperEnvelope() const { return upper_; }
  const Envelope& LowerEnvelope() const { return lower_; }
  const SpectrumColumns& Columns() const { return *columns_; }
  const SpectrumImage& Image() const { return *image_; }

 private:
  bool wave_loaded_ = false;
  ViewMode mode_ = ViewMode::kNone;
  bool fill_mode_ = false;
  int contrast_ = 10;
  int spectrum_width_ = 0;  // columns of the stored spectrogram
  std::string label_name_ = "Файл:";
  std::string label_time_ = "Время:";
  std::string label_format_ = "Формат:";
  Envelope upper_{};
  Envelope lower_{};
  std::unique_ptr<SpectrumColumns> columns_;  // large: kept off the stack
  std::unique_ptr<SpectrumImage> image_;
};

}  // namespace sky::viewer
