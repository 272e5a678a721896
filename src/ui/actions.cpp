/*
 * Builds the popup menu, reports the user's choices as signals and shows the current settings as
 * check marks. The Show methods set a mark from code, and the Checked methods and plain getters
 * read the state back from the marks, so the actions themselves hold it. Most choices are
 * signalled only when the user makes them; the filter is signalled on any change, including one
 * made by ShowFilter. Which table commands are enabled comes from the table's PopupState.
 */
#include "ui/actions.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

#include "eventlog/event_table.h"
#include "ui/pictures.h"

namespace sky {
namespace {

// The menu owns the action it creates. The object name identifies it independently of the visible
// caption.
QAction* Item(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  return action;
}

// A QActionGroup is exclusive by default: checking one item unchecks the others, and clicking the
// checked item does not clear it.
QAction* Radio(QMenu* menu, QActionGroup* group, const char* name, const QString& caption) {
  QAction* action = Item(menu, name, caption);
  action->setCheckable(true);
  group->addAction(action);
  return action;
}

QAction* Check(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = Item(menu, name, caption);
  action->setCheckable(true);
  return action;
}

// Returns the menu to be filled and, through item, its entry in the parent menu, which is what
// carries the icon, visibility and enabled state. The menu's own name gets the suffix "Menu"
// ("N7Menu" beside "N7") so that the two can be told apart.
QMenu* Submenu(QMenu* parent, const char* name, const QString& caption, QAction*& item) {
  QMenu* menu = parent->addMenu(caption);
  menu->setObjectName(QString(name) + "Menu");
  item = menu->menuAction();
  item->setObjectName(name);
  return menu;
}

}  // namespace

MainActions::MainActions(EventTable& table, QWidget* window)
    : QObject(window), table_(table), popup_(new QMenu(window)) {
  popup_->setObjectName("PopupMenu1");
  // Qt does not show the tooltips of menu actions unless this is set.
  popup_->setToolTipsVisible(true);

  DelAllEvent_ = Item(popup_, "DelAllEvent", "Начать новую таблицу");
  DelAllEvent_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
  DelAllEvent_->setIcon(PictureIcon(Picture::NewTable));
  Loadfile_ = Item(popup_, "Loadfile", "Загрузить таблицу из файла");
  Loadfile_->setShortcut(QKeySequence(Qt::Key_F3));
  Loadfile_->setIcon(PictureIcon(Picture::LoadTable));
  SaveFile_ = Item(popup_, "SaveFile", "Сохранить таблицу событий");
  SaveFile_->setShortcut(QKeySequence(Qt::Key_F2));
  SaveFile_->setIcon(PictureIcon(Picture::SaveTable));
  popup_->addSeparator();
  DelEvent_ = Item(popup_, "DelEvent", "Удалить событие");
  DelEvent_->setShortcut(QKeySequence(Qt::Key_Delete));
  DelEvent_->setToolTip("Удаляет текущее событие");
  DelEvent_->setStatusTip("Удаляет текущее событие");
  DelEvent_->setIcon(PictureIcon(Picture::DeleteEvent));
  popup_->addSeparator();
  Report_ = Item(popup_, "Report", "Отчет");
  Report_->setIcon(PictureIcon(Picture::Report));
  popup_->addSeparator();

  QMenu* sound = Submenu(popup_, "N7", "Параметры звука", N7_);
  N7_->setIcon(PictureIcon(Picture::SoundOptions));
  QAction* n8 = nullptr;
  QMenu* rates = Submenu(sound, "N8", "Частота дискретизации", n8);
  auto* rateGroup = new QActionGroup(this);
  N110251_ = Radio(rates, rateGroup, "N110251", "11025 Гц");
  N220501_ = Radio(rates, rateGroup, "N220501", "22050 Гц");
  N441001_ = Radio(rates, rateGroup, "N441001", "44100 Гц");
  N441001_->setChecked(true);
  QAction* n10 = nullptr;
  QMenu* resolution = Submenu(sound, "N10", "Разрешение", n10);
  auto* bitsGroup = new QActionGroup(this);
  Radio(resolution, bitsGroup, "N11", "8 бит")->setChecked(true);
  Radio(resolution, bitsGroup, "N12", "16 бит");
  n10->setVisible(false);
  n10->setEnabled(false);
  QAction* n17 = nullptr;
  QMenu* filters = Submenu(sound, "N17", "Фильтры", n17);
  auto* filterGroup = new QActionGroup(this);
  N18_ = Radio(filters, filterGroup, "N18", "Без фильтра");
  N03341_ = Radio(filters, filterGroup, "N03341", "ПФ 0,3 .. 3,4 кГц");
  N501_ = Radio(filters, filterGroup, "N501", "РФ 50 Гц");
  // Checked before the toggled signals are connected below, so construction emits no
  // filterChanged.
  N18_->setChecked(true);

  QAction* n9 = nullptr;
  QMenu* view = Submenu(popup_, "N9", "Отображение звуковых файлов", n9);
  n9->setIcon(PictureIcon(Picture::ViewOptions));
  // No mode is checked until the settings or the user choose one; then one always is.
  auto* viewGroup = new QActionGroup(this);
  N16_ = Radio(view, viewGroup, "N16", "Осциллограмма");
  C1_ = Radio(view, viewGroup, "C1", "Cпектр");
  // Hidden and disabled for the user, but still a member of the group: ShowViewMode can check it,
  // and CheckedViewMode then returns kSpectrum.
  C1_->setVisible(false);
  C1_->setEnabled(false);
  N19_ = Radio(view, viewGroup, "N19", "Спектрограмма");
  view->addSeparator();
  n12_ = Check(view, "n12", "Включить режим заполнения");

  QAction* n20 = nullptr;
  QMenu* chart = Submenu(popup_, "N20", "Диаграмма", n20);
  n20->setIcon(PictureIcon(Picture::Chart));
  N21_ = Check(chart, "N21", "Обновлять диаграмму автоматически");
  N22_ = Check(chart, "N22", "Отображать маркеры");
  WebPage_ = Check(popup_, "WebPage", "Веб-страница станции");
  WebPage_->setToolTip("Показывает станцию на веб-странице, пока идёт запись");
  WebPage_->setIcon(PictureIcon(Picture::WebPage));
  popup_->addSeparator();
  QAction* n4 = Item(popup_, "N4", "Сохранить настройки");
  n4->setIcon(PictureIcon(Picture::SaveSettings));
  popup_->addSeparator();
  QAction* n6 = Item(popup_, "N6", "О программе");
  n6->setIcon(PictureIcon(Picture::About));

  // These shortcuts work only while the focus is in a widget that holds the actions, or in a child
  // of it; AttachTo adds them to such widgets. With the default window-wide context, Delete
  // pressed in an unrelated part of the window could remove an event.
  for (QAction* action : {DelAllEvent_, Loadfile_, SaveFile_, DelEvent_}) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  // The present state is applied by hand, so the items are right before the table reports its
  // first change.
  ApplyPopup(table_.Popup());
  table_.AddListener(this);

  // Triggered is the user's choice only; a check set from code triggers nothing.
  connect(DelAllEvent_, &QAction::triggered, this, &MainActions::newTableChosen);
  connect(Loadfile_, &QAction::triggered, this, &MainActions::loadTableChosen);
  connect(SaveFile_, &QAction::triggered, this, &MainActions::saveTableChosen);
  connect(DelEvent_, &QAction::triggered, this, &MainActions::deleteEventChosen);
  connect(Report_, &QAction::triggered, this, &MainActions::reportChosen);
  for (const auto& [item, rate] :
       {std::pair{N110251_, 11025}, std::pair{N220501_, 22050}, std::pair{N441001_, 44100}}) {
    // The rate is copied into the lambda, which outlives the temporary list this loop runs over; a
    // captured reference would dangle.
    connect(item, &QAction::triggered, this, [this, rate = rate] { emit sampleRateChosen(rate); });
  }
  for (const auto& [item, filter] :
       {std::pair{N18_, FilterChoice::kNone}, std::pair{N03341_, FilterChoice::kBandPass},
        std::pair{N501_, FilterChoice::kReject50Hz}}) {
    // Toggled also fires for a check set from code, so ShowFilter leads to filterChanged as well.
    // A change of filter toggles two items, one off and one on, and only the one switched on is
    // reported. Choosing the filter already checked emits nothing.
    connect(item, &QAction::toggled, this, [this, filter = filter](bool checked) {
      if (checked) emit filterChanged(filter);
    });
  }
  for (const auto& [item, mode] :
       {std::pair{N16_, ViewMode::kOscillogram}, std::pair{C1_, ViewMode::kSpectrum},
        std::pair{N19_, ViewMode::kSpectrogram}}) {
    // Emitted even if the mode was already checked. The fill item is not updated here; its enabled
    // state changes only in ShowViewMode, so the receiver has to call that to keep the two in
    // step.
    connect(item, &QAction::triggered, this, [this, mode = mode] { emit viewModeChosen(mode); });
  }
  connect(n12_, &QAction::triggered, this, &MainActions::fillModeToggled);
  connect(N21_, &QAction::triggered, this, &MainActions::chartAutoUpdateToggled);
  connect(N22_, &QAction::triggered, this, &MainActions::chartMarksToggled);
  connect(WebPage_, &QAction::triggered, this, &MainActions::webPageToggled);
  connect(n4, &QAction::triggered, this, &MainActions::saveSettingsChosen);
  connect(n6, &QAction::triggered, this, &MainActions::aboutChosen);
}

// The table holds a plain pointer to this object and would go on calling it after its destruction.
// The table must therefore outlive this object.
MainActions::~MainActions() { table_.RemoveListener(this); }

// May be called for several widgets; they all share the one menu and its actions.
void MainActions::AttachTo(QWidget* widget) {
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  // A scroll area reports the place within its viewport.
  auto* area = qobject_cast<QAbstractScrollArea*>(widget);
  QWidget* origin = area ? area->viewport() : widget;
  // With popup_ as the context object, Qt drops the connection when the menu is destroyed.
  // QMenu::popup returns at once instead of waiting for a choice, as exec would.
  connect(widget, &QWidget::customContextMenuRequested, popup_,
          [this, origin](const QPoint& at) { popup_->popup(origin->mapToGlobal(at)); });
  // Adding the actions makes their shortcuts work in this widget. They do not form a second menu,
  // because the policy set above is the custom one.
  widget->addActions({DelAllEvent_, Loadfile_, SaveFile_, DelEvent_});
}

void MainActions::ShowSampleRate(int rate) {
  QAction* item = rate == 11025   ? N110251_
                  : rate == 22050 ? N220501_
                  : rate == 44100 ? N441001_
                                  : nullptr;
  // A rate without an item leaves the present mark as it is. Setting the mark emits no
  // sampleRateChosen, so showing a setting does not look like a choice.
  if (item) item->setChecked(true);
}

// Disabling the entry closes off the whole submenu, both rates and filters; the marks inside it
// are kept.
void MainActions::SetSoundOptionsEnabled(bool enabled) { N7_->setEnabled(enabled); }

void MainActions::ShowFilter(FilterChoice filter) {
  (filter == FilterChoice::kBandPass     ? N03341_
   : filter == FilterChoice::kReject50Hz ? N501_
                                         : N18_)
      ->setChecked(true);
}

void MainActions::ShowViewMode(ViewMode mode) {
  // There is no item for kNone, and the exclusive group does not let its checked item be cleared,
  // so the previous mark and the fill item stay as they are.
  if (mode == ViewMode::kNone) return;
  (mode == ViewMode::kOscillogram   ? N16_
   : mode == ViewMode::kSpectrogram ? N19_
                                    : C1_)
      ->setChecked(true);
  // The fill item is only disabled, not unchecked: FillMode still returns the choice, which is
  // usable again when another mode is shown.
  n12_->setEnabled(mode != ViewMode::kSpectrogram);
}

void MainActions::ShowFillMode(bool on) { n12_->setChecked(on); }

void MainActions::ShowChartAutoUpdate(bool on) { N21_->setChecked(on); }

void MainActions::ShowChartMarks(bool on) { N22_->setChecked(on); }

void MainActions::ShowWebPage(bool on) { WebPage_->setChecked(on); }

// The constructor checks 44100 and the group is exclusive, so the empty result is only a fallback.
std::optional<int> MainActions::CheckedSampleRate() const {
  if (N110251_->isChecked()) return 11025;
  if (N220501_->isChecked()) return 22050;
  if (N441001_->isChecked()) return 44100;
  return std::nullopt;
}

std::optional<FilterChoice> MainActions::CheckedFilter() const {
  if (N18_->isChecked()) return FilterChoice::kNone;
  if (N03341_->isChecked()) return FilterChoice::kBandPass;
  if (N501_->isChecked()) return FilterChoice::kReject50Hz;
  return std::nullopt;
}

ViewMode MainActions::CheckedViewMode() const {
  if (N16_->isChecked()) return ViewMode::kOscillogram;
  if (N19_->isChecked()) return ViewMode::kSpectrogram;
  if (C1_->isChecked()) return ViewMode::kSpectrum;
  // This is the answer until a mode is first shown or chosen, since the constructor checks none.
  return ViewMode::kNone;
}

bool MainActions::FillMode() const { return n12_->isChecked(); }

bool MainActions::ChartAutoUpdate() const { return N21_->isChecked(); }

bool MainActions::ChartMarks() const { return N22_->isChecked(); }

bool MainActions::WebPage() const { return WebPage_->isChecked(); }

// A disabled action ignores its shortcut too, so these flags also govern the F2, F3, Delete and
// Shift+Delete keys.
void MainActions::ApplyPopup(const PopupState& state) {
  DelAllEvent_->setEnabled(state.DelAllEvent);
  Loadfile_->setEnabled(state.Loadfile);
  SaveFile_->setEnabled(state.SaveFile);
  DelEvent_->setEnabled(state.DelEvent);
  Report_->setEnabled(state.Report);
}

}  // namespace sky
