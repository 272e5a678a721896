// The mode label's captions, written once for every part that shows what the program is doing.
#pragma once

namespace sky {

inline constexpr char kModeStop[] = " Режим: Стоп";
inline constexpr char kModeWaiting[] = " Режим: Ожидание";
inline constexpr char kModeRecording[] = " Режим: Запись";
inline constexpr char kModePlayback[] = " Режим: Воспроизведение";
inline constexpr char kModeSaving[] = " Режим: Сохранение...";
// Without the leading blank of the others, as the shutdown has always shown it.
inline constexpr char kModeShutdown[] = "Режим: Выключение...";

}  // namespace sky
