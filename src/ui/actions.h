// Every command of the window and the popup menu that holds them, with their captions,
// shortcuts, radio groups, checks and pictures. The menu tells what the user chose through its
// signals (emitted for the user's choice only, never for a check set from code) and takes the
// program's state through its Show and Set calls; the items themselves stay inside.
#pragma once

#include <QObject>
#include <optional>

#include "eventlog/event_table_observer.h"
#include "eventlog/popup_state.h"
#include "recording/filter_choice.h"
#include "viewer/view_mode.h"

class QAction;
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

  // The menu opens over these widgets with the right button, and the table commands' shortcuts
  // work while the keyboard focus is inside them.
  void AttachTo(QWidget* widget);

  // What the items show now.
  std::optional<int> CheckedSampleRate() const;
  std::optional<FilterChoice> CheckedFilter() const;
  ViewMode CheckedViewMode() const;  // kNone until one is chosen
  bool FillMode() const;
  bool ChartAutoUpdate() const;
  bool ChartMarks() const;
  bool WebPage() const;

 public slots:
  // The program's state shown on the items; none of these tells a choice back, but a filter
  // shown is told through filterChanged as well (the recorder reads it).

  // The enabling of the five table commands.
  void ApplyPopup(const PopupState& state);
  // Checks the item of rate; another rate leaves the items as they are.
  void ShowSampleRate(int rate);
  // "Параметры звука" as a whole, closed while recording.
  void SetSoundOptionsEnabled(bool enabled);
  void ShowFilter(FilterChoice filter);
  // The checked view item; the fill item is offered except for the spectrogram.
  void ShowViewMode(ViewMode mode);
  void ShowFillMode(bool on);
  void ShowChartAutoUpdate(bool on);
  void ShowChartMarks(bool on);
  // "Веб-страница станции": the window serves the station's web page while it records.
  void ShowWebPage(bool on);

 signals:
  void newTableChosen();
  void loadTableChosen();
  void saveTableChosen();
  void deleteEventChosen();
  void reportChosen();
  void sampleRateChosen(int rate);
  // The checked filter changed, by the user or from code.
  void filterChanged(sky::FilterChoice filter);
  void viewModeChosen(sky::ViewMode mode);
  // The user's check or uncheck of an item: on is its new state.
  void fillModeToggled(bool on);
  void chartAutoUpdateToggled(bool on);
  void chartMarksToggled(bool on);
  void webPageToggled(bool on);
  void saveSettingsChosen();
  void aboutChosen();

 private:
  void CommandsChanged(const PopupState& commands) override { ApplyPopup(commands); }

  EventTable& table_;
  QMenu* popup_;
  QAction* DelAllEvent_;  // "Начать новую таблицу"
  QAction* Loadfile_;     // "Загрузить таблицу из файла"
  QAction* SaveFile_;     // "Сохранить таблицу событий"
  QAction* DelEvent_;     // "Удалить событие"
  QAction* Report_;       // "Отчет"
  QAction* N7_;           // "Параметры звука" (submenu)
  QAction* N110251_;      // "11025 Гц"
  QAction* N220501_;      // "22050 Гц"
  QAction* N441001_;      // "44100 Гц"
  QAction* N18_;          // "Без фильтра"
  QAction* N03341_;       // "ПФ 0,3 .. 3,4 кГц"
  QAction* N501_;         // "РФ 50 Гц"
  QAction* N16_;          // "Осциллограмма"
  QAction* C1_;           // "Cпектр" (hidden)
  QAction* N19_;          // "Спектрограмма"
  QAction* n12_;          // "Включить режим заполнения"
  QAction* N21_;          // "Обновлять диаграмму автоматически"
  QAction* N22_;          // "Отображать маркеры"
  QAction* WebPage_;      // "Веб-страница станции"
};

}  // namespace sky
