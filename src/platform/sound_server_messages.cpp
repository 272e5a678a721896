/*
 * Filters Qt's log through a message handler. Lines with the PulseAudio prefix are held back: a
 * failed connection sets a flag that UnreachableServerNote turns into text, and others go to the
 * say callback. Lines without the prefix pass to the handler installed before.
 */
#include "platform/sound_server_messages.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <utility>

namespace sky {
namespace {

constexpr std::string_view kPrefix = "PulseAudioService: ";
constexpr std::string_view kConnectFailed = "pa_context_connect() failed";

std::atomic<bool> unreachable{false};
QtMessageHandler previous = nullptr;
std::function<void(std::string_view)>& Say() {
  static std::function<void(std::string_view)> say;
  return say;
}

// Any thread that Qt logs from.
void Route(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QByteArray text = message.toUtf8();
  const std::string_view line(text.constData(), static_cast<size_t>(text.size()));
  if (line.starts_with(kPrefix)) {
    const std::string_view rest = line.substr(kPrefix.size());
    // Only an exact match counts; the same text with anything after it goes to say.
    if (rest == kConnectFailed) {
      unreachable.store(true);
    } else if (Say()) {
      Say()(rest);
    }
    return;
  }
  if (previous) previous(type, context, message);
}

}  // namespace

// The callback is stored before the handler is installed, so Route never runs against a
// half-assigned one. Call this once: a second call would make Route its own predecessor.
void TakeSoundServerMessages(std::function<void(std::string_view)> say) {
  Say() = std::move(say);
  previous = qInstallMessageHandler(Route);
}

bool SoundServerUnreachable() { return unreachable.load(); }

std::string_view UnreachableServerNote() {
  return SoundServerUnreachable() ? ": no sound server could be reached" : "";
}

}  // namespace sky
