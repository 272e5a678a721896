/*
 * Drives one EventRecorder through a recording: BeginRecording builds it, ProcessBuffer feeds it,
 * AppendEventRow copies its closed event to the table and the output, and DropOpenEvent ends it.
 * BeginRecording has to come first, since the recorder is null until then.
 */
#include "cli/table_recording_consumer.h"

#include <string>

namespace sky::cli {

void TableRecordingConsumer::BeginRecording() {
  RecorderConfig config;
  config.sampleRate = setup_.sampleRate;
  recorder_ = std::make_unique<EventRecorder>(
      config, *setup_.run,
      RecorderServices{*setup_.options, *this, *setup_.clock, *setup_.shared, files_});
}

bool TableRecordingConsumer::ProcessBuffer(uint8_t* buffer) {
  const uint64_t index = buffersHandled_.load();
  if (setup_.maxBuffers && index >= *setup_.maxBuffers) return false;
  if (setup_.streamLength) {
    const auto length = setup_.streamLength();
    // A buffer counts as sampleRate samples. At 44100 with a length of 100000, indexes 0 and 1 end
    // at 44100 and 88200 and pass; index 2 would end at 132300 and is refused.
    if (length && (index + 1) * static_cast<uint64_t>(setup_.sampleRate) > *length) return false;
  }
  // Set before the recorder runs, because the recorder holds this same clock.
  setup_.clock->SetBufferIndex(index);
  const bool counted = recorder_->ProcessBuffer(buffer);
  buffersHandled_.store(index + 1);
  if (setup_.maxBuffers && index + 1 == *setup_.maxBuffers && setup_.onLimitReached) {
    setup_.onLimitReached();
  }
  return counted;
}

void TableRecordingConsumer::AppendEventRow() {
  EventTable& table = setup_.log->Table();
  const auto mark = recorder_->ClosedMark();
  table.AppendEventRow(std::string(recorder_->ClosedName()), recorder_->ClosedDurationText(),
                       mark ? std::optional<std::string>(std::string(*mark)) : std::nullopt);
  const EventRow& row = table.Row(table.EventCount());
  // Goes back to the first column and erases the line, so no status text remains behind the row.
  if (setup_.clearStatusLine) std::fputs("\r\033[K", setup_.out);
  std::fprintf(setup_.out, "%s\t%s\t%s\t%s\n", row[kNumberColumn].c_str(), row[kNameColumn].c_str(),
               row[kDurationColumn].c_str(), row[kMarkColumn].c_str());
  std::fflush(setup_.out);
}

void TableRecordingConsumer::DropOpenEvent() {
  if (recorder_) recorder_->DropOpenEvent();
  recorder_.reset();
}

}  // namespace sky::cli
