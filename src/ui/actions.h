// Every command of the window and the popup menu that holds them, with their captions,
// shortcuts, radio groups, checks and pictures. The window connects each action's triggered
// signal to its handler in one place; checking an item from code (the settings) runs nothing.
#pragma once

#include <QObject>

#include "eventlog/event_table_observer.h"
#include "eventlog/popup_state.h"

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace sky {

class EventTable;

class MainActions final : public QObject, private EventTableListener {
  Q_OBJECT
 public:
  // The table commands follow what table offers, until destroyed.
  MainActions(EventTable& table, QWidget* window);
  ~MainActions() override;

  QMenu* PopupMenu1() const { return popup_; }
  // The menu opens over these widgets with the right button, and the shortcuts work while the
  // keyboard focus is inside them.
  void AttachTo(QWidget* widget);

  // The enabling of the five table commands.
  void ApplyPopup(const PopupState& state);

  QAction* DelAllEvent;  // "Начать новую таблицу"
  QAction* Loadfile;     // "Загрузить таблицу из файла"
  QAction* SaveFile;     // "Сохранить таблицу событий"
  QAction* DelEvent;     // "Удалить событие"
  QAction* Report;       // "Отчет"
  QAction* N7;           // "Параметры звука" (submenu)
  QAction* N110251;      // "11025 Гц"
  QAction* N220501;      // "22050 Гц"
  QAction* N441001;      // "44100 Гц"
  QAction* N10;          // "Разрешение" (hidden submenu)
  QAction* N18;          // "Без фильтра"
  QAction* N03341;       // "ПФ 0,3 .. 3,4 кГц"
  QAction* N501;         // "РФ 50 Гц"
  QAction* N16;          // "Осциллограмма"
  QAction* C1;           // "Cпектр" (hidden)
  QAction* N19;          // "Спектрограмма"
  QAction* n12;          // "Включить режим заполнения"
  QAction* N21;          // "Обновлять диаграмму автоматически"
  QAction* N22;          // "Отображать маркеры"
  QAction* N4;           // "Сохранить настройки"
  QAction* N6;           // "О программе"

 private:
  void CommandsChanged(const PopupState& commands) override { ApplyPopup(commands); }

  EventTable& table_;
  QMenu* popup_;
};

}  // namespace sky
