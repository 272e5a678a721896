#include "platform/recording_mixer.h"

#include <QProcess>
#include <QStandardPaths>

namespace sky {

bool OpenRecordingMixer() {
  const QString mixer = QStandardPaths::findExecutable("pavucontrol");
  if (mixer.isEmpty()) return false;
  // Tab 4 lists the input devices with their recording levels.
  return QProcess::startDetached(mixer, {"--tab=4"});
}

}  // namespace sky
