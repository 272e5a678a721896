// What both front ends say when the sound input cannot be opened or started.
#pragma once

namespace sky {

inline constexpr char kRecordingDeviceError[] = "Ошибка при обращении к устройству записи звука!";

}  // namespace sky
