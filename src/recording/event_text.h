// Texts the recorder produces for an event: its name from the UTC start minute and ordinal, the
// duration cell and the audio-file mark of its table row.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "eventlog/event_name.h"

namespace sky {

inline constexpr std::string_view kFileSavedMark = "+";
inline constexpr std::string_view kFileFailedMark = "Ошибка при создании файла";

// Room for the longest name: day_month_year_hour-minute_ordinal with 32-bit fields.
using EventNameBuffer = std::array<char, 96>;

// The largest ordinal an event name holds (ten digits). A table may end on any ordinal up to it;
// the ordinals of a minute go on from there and start again at 0 after it.
inline constexpr int64_t kMaxEventOrdinal = 9'999'999'999;

StartMinute StartMinuteOf(const UtcTime& t);

// Writes day "_" month "_" year "_" hour "-" minute into out (decimal, no padding, NUL-ended)
// and returns its length. No allocation.
size_t FormatEventBaseName(const StartMinute& m, EventNameBuffer& out);

// Appends "_" and ordinal to the name of length length in out; returns the new length.
size_t AppendOrdinal(EventNameBuffer& out, size_t length, int64_t ordinal);

// The duration cell: a blank, then samples / sampleRate seconds with two decimals and a point,
// right-aligned in at least four characters (" 0.05", " 12.35").
std::string DurationCellText(int64_t samples, int32_t sampleRate);

// The audio-file cell of a new row: "+" when the file was written, the error text when it was
// not, and nothing (the cell keeps what it had) when saving was off.
std::optional<std::string_view> EventMark(bool saveFiles, bool fileSaved);

}  // namespace sky
