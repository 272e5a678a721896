// Enabled state of the five table commands of the context menu; the window mirrors it.
#pragma once

namespace sky {

struct PopupState {
  bool DelAllEvent = true;  // "Начать новую таблицу"
  bool Loadfile = true;     // "Загрузить таблицу из файла"
  bool SaveFile = false;    // "Сохранить таблицу событий"
  bool DelEvent = false;    // "Удалить событие"
  bool Report = false;      // "Отчет"

  friend bool operator==(const PopupState&, const PopupState&) = default;
};

}  // namespace sky
