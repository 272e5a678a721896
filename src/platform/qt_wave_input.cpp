/*
 * Records from a sound card through Qt and feeds the samples into the buffer queue of the base
 * class. OpenSource picks the device, checks the format and starts a thread with an event loop;
 * StartSource creates the QAudioSource and its Sink on that thread, after which Qt writes blocks
 * into the Sink and these reach Deliver. StopSource and CloseSource undo the two steps in reverse
 * order. The source and sink are created and deleted on the audio thread through blocking calls,
 * so the lambdas may refer to the caller's locals.
 */
#include "platform/qt_wave_input.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include "platform/sound_server_messages.h"

namespace sky {

// Receives what QAudioSource pushes and hands it to the buffers (audio thread).
class QtWaveInput::Sink final : public QIODevice {
 public:
  explicit Sink(QtWaveInput& owner) : owner_(owner) {}

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    owner_.Deliver(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(size));
    // The whole size is reported as consumed even when Deliver found no buffer for it; the base
    // class counts such bytes as lost.
    return size;
  }

 private:
  QtWaveInput& owner_;
};

struct QtWaveInput::Chosen {
  QAudioDevice device;
  QAudioFormat format;
};

QtWaveInput::QtWaveInput(std::string deviceName, int blockMilliseconds)
    : deviceName_(std::move(deviceName)), blockMilliseconds_(blockMilliseconds) {}

// Reset comes first because Close refuses while buffers are queued. This must happen here, while
// the overrides of StopSource and CloseSource still exist; the last call does nothing if Close
// already ended the thread.
QtWaveInput::~QtWaveInput() {
  Reset();
  Close();
  CloseSource();
}

// Returns once f has run. Calling it from the audio thread itself would deadlock, as that thread
// would wait for its own event loop.
void QtWaveInput::RunOnAudioThread(const std::function<void()>& f) {
  QMetaObject::invokeMethod(context_.get(), f, Qt::BlockingQueuedConnection);
}

WaveResult QtWaveInput::OpenSource(const WaveFormat& format) {
  lastError_.clear();
  // A QThread's event loop refuses to run without an application object.
  if (!QCoreApplication::instance()) {
    lastError_ = "the sound input needs a QCoreApplication";
    return WaveResult::kFailed;
  }
  QAudioDevice device;
  const auto inputs = QMediaDevices::audioInputs();
  if (deviceName_.empty() || deviceName_ == "default") {
    device = QMediaDevices::defaultAudioInput();
  } else {
    const QString name = QString::fromStdString(deviceName_);
    for (const auto& d : inputs) {
      if (QString::fromUtf8(d.id()) == name) device = d;
    }
    // Descriptions are tried only when no id matched; of several inputs with the same description
    // the first wins.
    for (const auto& d : inputs) {
      if (device.isNull() && d.description() == name) device = d;
    }
  }
  if (device.isNull()) {
    lastError_ = (deviceName_.empty() || deviceName_ == "default"
                      ? std::string("there is no sound input")
                      : "there is no sound input named '" + deviceName_ + "'") +
                 std::string(UnreachableServerNote());
    return WaveResult::kNoDevice;
  }
  QAudioFormat f;
  f.setSampleRate(format.sampleRate);
  f.setChannelCount(1);
  f.setSampleFormat(QAudioFormat::UInt8);
  if (!device.isFormatSupported(f)) {
    lastError_ = "the sound input '" + device.description().toStdString() +
                 "' does not take 8-bit mono at " + std::to_string(format.sampleRate) + " Hz";
    return WaveResult::kBadFormat;
  }
  chosen_ = std::make_unique<Chosen>(Chosen{device, f});
  thread_ = std::make_unique<QThread>();
  thread_->setObjectName("sound input");
  context_ = std::make_unique<QObject>();
  context_->moveToThread(thread_.get());
  thread_->start();
  return WaveResult::kOk;
}

WaveResult QtWaveInput::StartSource() {
  if (!context_) return WaveResult::kNotOpen;
  bool ok = false;
  RunOnAudioThread([&] {
    source_ = new QAudioSource(chosen_->device, chosen_->format);
    // One sample is one byte here, so this is a size in bytes: 11025 Hz with 1000 ms blocks gives
    // 11025, with 50 ms blocks 551.
    source_->setBufferSize(chosen_->format.sampleRate() * blockMilliseconds_ / 1000);
    sink_ = new Sink(*this);
    sink_->open(QIODevice::WriteOnly);
    source_->start(sink_);
    ok = source_->error() == QAudio::NoError;
  });
  if (!ok) {
    lastError_ = "the sound input did not start";
    // Deletes the source and sink of the failed attempt, so that another start can create new
    // ones.
    StopSource();
    return WaveResult::kFailed;
  }
  return WaveResult::kOk;
}

void QtWaveInput::StopSource() {
  // Reset and Close both come here, so a second stop must find source_ null and do nothing.
  if (!context_ || !source_) return;
  RunOnAudioThread([&] {
    // The source writes into the sink, so it is stopped and deleted before the sink goes.
    source_->stop();
    delete source_;
    source_ = nullptr;
    delete sink_;
    sink_ = nullptr;
  });
}

void QtWaveInput::CloseSource() {
  if (!thread_) return;
  // The context belongs to the audio thread; it is destroyed there before the loop ends.
  QObject* context = context_.release();
  QMetaObject::invokeMethod(
      context, [context] { delete context; }, Qt::BlockingQueuedConnection);
  thread_->quit();
  // A QThread must not be destroyed while it runs, so the end of its loop is awaited first.
  thread_->wait();
  thread_.reset();
  chosen_.reset();
}

}  // namespace sky
