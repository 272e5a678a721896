// The signal view's state: the labels and pictures of the last viewed WAV file, in the
// oscillogram or the spectrogram mode, and the painting of them onto a pixel surface.
// Main thread only (the window's handlers call it).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "common/pixel_surface.h"
#include "viewer/envelope.h"
#include "viewer/spectrogram.h"
#include "viewer/view_mode.h"
#include "viewer/wave_data.h"

namespace sky {

constexpr int kViewHeight = 157;
constexpr int kMaxViewHeight = 270;  // the envelope heights must fit their 8-bit entries
constexpr Color kViewBackground = Rgb(5, 22, 5);
constexpr Color kWaveLime = Rgb(0, 255, 0);
constexpr Color kWaveFillGreen = Rgb(0, 128, 0);

class WaveView {
 public:
  WaveView();

  // Reads the file and prepares the pictures of the current mode for a view of width x height
  // (width is limited to 613 columns, height to 270 rows).
  // Gives the reader's answer: the labels and pictures follow it.
  WaveReadResult FileView(const std::filesystem::path& path, int width, int height);
  // Blanks the view: no picture, the labels without a file.
  void Clear();
  // Draws the current picture over what the surface holds (the window paints the background).
  void PaintPicture(PixelSurface& surface) const;
  // The whole view as the window shows it: background, then the picture.
  void PaintView(PixelSurface& surface) const;

  void ToggleFillMode() { fillMode_ = !fillMode_; }
  void SetFillMode(bool on) { fillMode_ = on; }
  bool FillMode() const { return fillMode_; }

  // The window's mode handlers set the mode and then re-view the current file.
  void SetViewMode(ViewMode mode) { mode_ = mode; }
  ViewMode Mode() const { return mode_; }

  // Recolors the stored magnitudes with the new contrast; never reads the file.
  void SetContrast(int contrast);
  int Contrast() const { return contrast_; }

  bool WaveLoaded() const { return waveLoaded_; }
  const std::string& LabelName() const { return labelName_; }
  const std::string& LabelTime() const { return labelTime_; }
  const std::string& LabelFormat() const { return labelFormat_; }

  const Envelope& UpperEnvelope() const { return upper_; }
  const Envelope& LowerEnvelope() const { return lower_; }
  const SpectrumColumns& Columns() const { return *columns_; }
  const SpectrumImage& Image() const { return *image_; }

 private:
  bool waveLoaded_ = false;
  ViewMode mode_ = ViewMode::kNone;
  bool fillMode_ = false;
  int contrast_ = 10;
  int spectrumWidth_ = 0;  // columns of the stored spectrogram
  std::string labelName_ = "Файл:";
  std::string labelTime_ = "Время:";
  std::string labelFormat_ = "Формат:";
  Envelope upper_{};
  Envelope lower_{};
  std::unique_ptr<SpectrumColumns> columns_;  // large: kept off the stack
  std::unique_ptr<SpectrumImage> image_;
};

}  // namespace sky
