/*
 * Compares the progress text of a recording, character for character and trailing spaces included,
 * with what each status in a table of cases must give.
 */
#include "cli/record_status.h"

#include <gtest/gtest.h>

#include "recording/shared_state.h"

namespace sky {
namespace {

TEST(RecordStatus, LiveLineOrFileProgress) {
  struct Case {
    RecordStatus status;
    std::string text;
  };
  // The last two numbers are the seconds recorded and the file's length: 90 of 360 gives 25 %. The
  // second live case has a length too, 300, and still gets the level line.
  const Case cases[] = {
      {{true, 12, 20, RecorderMode::kWaiting, 3, 100, 0},
       "level  12  trigger  20  waiting    events 3  "},
      {{true, 128, 127, RecorderMode::kRecording, 0, 5, 300},
       "level 128  trigger 127  recording  events 0  "},
      {{false, 0, 20, RecorderMode::kWaiting, 7, 90, 360},
       " 25 %  90 of 360 s recorded, 7 events  "},
      // A file of a minute or less, or of unknown length, shows nothing.
      {{false, 0, 20, RecorderMode::kWaiting, 1, 30, 60}, ""},
      {{false, 0, 20, RecorderMode::kWaiting, 1, 30, 0}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatRecordStatus(c.status), c.text);
}

}  // namespace
}  // namespace sky
