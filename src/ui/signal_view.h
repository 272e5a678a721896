// The audio view at the top of the window (Panel1): WaveBox showing the wave view's picture
// pixel for pixel, the three labels over it and the contrast control.
#pragma once

#include <QImage>
#include <QWidget>
#include <filesystem>

#include "viewer/wave_view.h"

class QLabel;

namespace sky {

class UpDown;

// The paint area: draws the last picture the wave view prepared, nothing else.
class WaveBoxWidget final : public QWidget {
 public:
  explicit WaveBoxWidget(QWidget* parent);
  void SetPicture(QImage picture);
  const QImage& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

class SignalView final : public QWidget {
 public:
  SignalView(WaveView& view, QWidget* parent);

  // FileView for the view's present size; the labels and the picture follow the outcome.
  WaveReadResult FileView(const std::filesystem::path& path);
  void WavBoxClear();
  void n12Click();
  // The contrast control's step: recolours the stored spectrogram.
  void UpDown8Changing(int contrast);
  // After the view mode or the fill mode changed from outside.
  void Repaint();

  // Full width; the picture keeps its height.
  void FitWidth(int width);

  WaveBoxWidget* WaveBox() const { return waveBox_; }
  UpDown* UpDown8() const { return upDown8_; }
  QLabel* LabelName() const { return labelName_; }
  QLabel* LabelTime() const { return labelTime_; }
  QLabel* LabelFormat() const { return labelFormat_; }

 private:
  void ShowLabels(bool all);
  void PlaceLabelTime();

  WaveView& view_;
  WaveBoxWidget* waveBox_;
  QLabel* labelName_;
  QLabel* labelFormat_;
  QLabel* labelTime_;
  UpDown* upDown8_;
};

}  // namespace sky
