// TForm1: the audio view's handlers and the view-mode menu.
#include <QAction>

#include "ui/actions.h"
#include "ui/form.h"
#include "ui/signal_view.h"
#include "ui/up_down.h"
#include "viewer/wave_view.h"

namespace sky {

void TForm1::FileView(const std::filesystem::path& path) { signalView_->FileView(path); }

void TForm1::WavBoxClear() { signalView_->WavBoxClear(); }

void TForm1::n12Click() { signalView_->n12Click(); }

void TForm1::N16Click() { SetViewMode(ViewMode::kOscillogram); }

void TForm1::C1Click() { SetViewMode(ViewMode::kSpectrum); }

void TForm1::N19Click() { SetViewMode(ViewMode::kSpectrogram); }

void TForm1::UpDown8Changing(int contrast) { signalView_->UpDown8Changing(contrast); }

// The three mode handlers all end here. The new mode is set before Repaint, so that the repaint
// already uses it.
void TForm1::SetViewMode(ViewMode mode) {
  const bool spectrogram = mode == ViewMode::kSpectrogram;
  actions_->ShowViewMode(mode);
  // Spectrogram shows the contrast control and oscillogram hides it, but spectrum leaves it as it
  // was: going from spectrogram to spectrum keeps it shown.
  if (mode != ViewMode::kSpectrum) signalView_->ShowContrastControl(spectrogram);
  waveView_->SetViewMode(mode);
  signalView_->Repaint();
  eventtableClick();
}

}  // namespace sky
