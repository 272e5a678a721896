// TForm1: the station's web page, on the recording's clock and state, switched by its menu item.
#include "ui/actions.h"
#include "ui/form.h"
#include "ui/recording_controller.h"
#include "ui/recording_link.h"
#include "ui/window_web.h"

namespace sky {

void TForm1::CreateWebPage() {
  const RecordingLink& link = recording_->Link();
  web_ = std::make_unique<WindowWeb>(WindowWeb::Parts{
      log_, shared_, recording_->EventClock(), [&link] { return link.CurrentLevel(); },
      [&link] { return link.LostSeconds(); },
      [this](const std::function<bool()>& finished) { ServeWorkersUntil(finished); },
      [this](const std::string& text) { StartupNotice(text); }});
  connect(actions_.get(), &MainActions::webPageToggled, this,
          [this](bool on) { web_->SetEnabled(on); });
}

}  // namespace sky
