// Event files played on the default sound output through Qt Multimedia's QAudioSink. The sound
// runs in the background; the main thread's event loop stays free and hears of its end.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "viewer/sequential_playback.h"

class QAudioSink;

namespace sky {

class QtEventPlayer final : public QObject, public EventPlayer {
 public:
  // Main thread, with an event loop (the sound's end is told through it).
  QtEventPlayer();
  ~QtEventPlayer() override;

  void PlayOnce(const std::filesystem::path& file) override;
  void PlayToEnd(const std::filesystem::path& file, std::function<void()> finished) override;
  void StopSound() override;

 private:
  void Play(const std::filesystem::path& file, std::function<void()> finished);
  void End();
  void EndAfter(qint64 milliseconds);
  void Release();

  // One sink per format, kept for the player's life: Qt's PulseAudio sink may still be told
  // about its stream on the server's thread after it was stopped, so a sink is never deleted
  // right after a sound.
  std::map<std::tuple<int, int, int>, std::unique_ptr<QAudioSink>> sinks_;
  QAudioSink* sink_ = nullptr;  // the one playing
  QByteArray samples_;
  QBuffer buffer_;
  QElapsedTimer started_;  // when the sound playing now began
  std::function<void()> finished_;
  uint64_t sound_ = 0;  // which sound a late notice belongs to
};

}  // namespace sky
