// The audio view at the top of the window (Panel1): WaveBox showing the wave view's picture
// pixel for pixel, the three labels over it and the contrast control. It follows the event
// table's current row: the chosen row's file is shown, and a table that loses rows or becomes
// empty leaves the view clear.
#pragma once

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <functional>

#include "eventlog/event_table_observer.h"
#include "viewer/wave_view.h"

class QLabel;

namespace sky {

class EventLog;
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

class SignalView final : public QWidget, private EventTableListener {
  Q_OBJECT
 public:
  // Listens to log's table until destroyed.
  SignalView(WaveView& view, EventLog& log, QWidget* parent);
  ~SignalView() override;

  // The current row's file, when the table has events and the file can be named. Main thread.
  void ShowCurrentRowFile();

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

  // The picture hosts the popup menu: attach is given the widget to attach to.
  void OfferMenuHost(const std::function<void(QWidget*)>& attach) const;

  // The contrast control (UpDown8): its position (a position set here is told as a move), and
  // whether it is shown (for the spectrogram only).
  int ContrastPosition() const;
  void ShowContrastPosition(int position);
  void ShowContrastControl(bool shown);

 signals:
  // The contrast control moved to position.
  void contrastChanged(int position);

 private:
  void CurrentRowChosen(int row) override;
  // The chosen event's measurements in full, as its tooltip and description; empty for none.
  void ShowEchoSummary(const QString& summary);
  void TableAboutToChange(const TableChange& change) override;
  void TableChanged(const TableChange& change) override;
  void ShowLabels(bool all);
  void PlaceLabelTime();

  WaveView& view_;
  EventLog& log_;
  WaveBoxWidget* waveBox_;
  QLabel* labelName_;
  QLabel* labelFormat_;
  QLabel* labelTime_;
  UpDown* upDown8_;
  bool hadRows_ = false;
};

}  // namespace sky
