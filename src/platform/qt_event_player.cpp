#include "platform/qt_event_player.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "viewer/wave_data.h"

namespace sky {
namespace {

// Should the sink never report that it ran dry, the sound counts as ended this long after its
// last sample was due, so that a sequence cannot hang.
constexpr qint64 kLateEndMs = 1000;

// The format of the file's samples; an invalid one for what the sink cannot take. A file the
// viewer refuses is never played: the sink divides by what a wild rate gives it.
QAudioFormat FormatOf(const WavHeader& header) {
  QAudioFormat format;
  if (!HeaderAccepted(header)) return format;
  if (header.bits == 8) {
    format.setSampleFormat(QAudioFormat::UInt8);
  } else if (header.bits == 16) {
    format.setSampleFormat(QAudioFormat::Int16);
  } else {
    return QAudioFormat();
  }
  format.setSampleRate(static_cast<int>(header.rate));
  format.setChannelCount(header.channels);
  return format;
}

}  // namespace

QtEventPlayer::QtEventPlayer() = default;

QtEventPlayer::~QtEventPlayer() {
  finished_ = nullptr;
  Release();
  sinks_.clear();
}

void QtEventPlayer::PlayOnce(const std::filesystem::path& file) { Play(file, {}); }

void QtEventPlayer::PlayToEnd(const std::filesystem::path& file, std::function<void()> finished) {
  Play(file, std::move(finished));
}

void QtEventPlayer::StopSound() {
  finished_ = nullptr;
  ++sound_;
  Release();
}

void QtEventPlayer::Release() {
  if (sink_) {
    sink_->disconnect(this);
    sink_->stop();
    sink_ = nullptr;
  }
  buffer_.close();
}

void QtEventPlayer::EndAfter(qint64 milliseconds) {
  const uint64_t sound = sound_;
  QTimer::singleShot(static_cast<int>(std::max<qint64>(milliseconds, 0)), Qt::PreciseTimer, this,
                     [this, sound] {
                       if (sound == sound_) End();
                     });
}

void QtEventPlayer::Play(const std::filesystem::path& file, std::function<void()> finished) {
  // A new sound cuts off the one still playing; its end is never told.
  StopSound();
  finished_ = std::move(finished);
  WaveData wave;
  const QAudioFormat format = ReadWaveFile(file, wave) == WaveReadResult::kAccepted
                                  ? FormatOf(wave.header)
                                  : QAudioFormat();
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (!format.isValid() || device.isNull() || !device.isFormatSupported(format) ||
      wave.bytes.empty()) {
    // Nothing to hear: the end comes at once, after this call as promised.
    return EndAfter(0);
  }
  samples_ = QByteArray(reinterpret_cast<const char*>(wave.bytes.data()),
                        static_cast<qsizetype>(wave.bytes.size()));
  buffer_.setData(samples_);
  buffer_.open(QIODevice::ReadOnly);
  std::unique_ptr<QAudioSink>& kept =
      sinks_[{format.sampleRate(), format.channelCount(), static_cast<int>(format.sampleFormat())}];
  if (!kept) kept = std::make_unique<QAudioSink>(device, format);
  sink_ = kept.get();
  const qint64 lengthMs = format.durationForBytes(static_cast<qint32>(samples_.size())) / 1000;
  const uint64_t sound = sound_;
  connect(sink_, &QAudioSink::stateChanged, this, [this, sound, lengthMs](QAudio::State state) {
    if (sound != sound_) return;
    if (state == QAudio::IdleState) {
      // Every sample has gone to the sound server, which still holds the last of them: the
      // sound ends when its length has passed since it began.
      EndAfter(lengthMs - started_.elapsed());
    } else if (state == QAudio::StoppedState) {
      // Only the device's error stops it here (our own stops disconnect first).
      EndAfter(0);
    }
  });
  started_.start();
  sink_->start(&buffer_);
  EndAfter(lengthMs + kLateEndMs);
}

void QtEventPlayer::End() {
  ++sound_;
  // The sink keeps playing what the server holds; the next sound or a stop ends it.
  if (sink_) sink_->disconnect(this);
  if (auto finished = std::exchange(finished_, nullptr)) finished();
}

}  // namespace sky
