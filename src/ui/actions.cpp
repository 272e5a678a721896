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

QAction* Item(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  return action;
}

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
  popup_->setToolTipsVisible(true);

  DelAllEvent = Item(popup_, "DelAllEvent", "Начать новую таблицу");
  DelAllEvent->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
  DelAllEvent->setIcon(PictureIcon(Picture::NewTable));
  Loadfile = Item(popup_, "Loadfile", "Загрузить таблицу из файла");
  Loadfile->setShortcut(QKeySequence(Qt::Key_F3));
  Loadfile->setIcon(PictureIcon(Picture::LoadTable));
  SaveFile = Item(popup_, "SaveFile", "Сохранить таблицу событий");
  SaveFile->setShortcut(QKeySequence(Qt::Key_F2));
  SaveFile->setIcon(PictureIcon(Picture::SaveTable));
  popup_->addSeparator();
  DelEvent = Item(popup_, "DelEvent", "Удалить событие");
  DelEvent->setShortcut(QKeySequence(Qt::Key_Delete));
  DelEvent->setToolTip("Удаляет текущее событие");
  DelEvent->setStatusTip("Удаляет текущее событие");
  DelEvent->setIcon(PictureIcon(Picture::DeleteEvent));
  popup_->addSeparator();
  Report = Item(popup_, "Report", "Отчет");
  Report->setIcon(PictureIcon(Picture::Report));
  popup_->addSeparator();

  QMenu* sound = Submenu(popup_, "N7", "Параметры звука", N7);
  N7->setIcon(PictureIcon(Picture::SoundOptions));
  QAction* n8 = nullptr;
  QMenu* rates = Submenu(sound, "N8", "Частота дискретизации", n8);
  auto* rateGroup = new QActionGroup(this);
  N110251 = Radio(rates, rateGroup, "N110251", "11025 Гц");
  N220501 = Radio(rates, rateGroup, "N220501", "22050 Гц");
  N441001 = Radio(rates, rateGroup, "N441001", "44100 Гц");
  N441001->setChecked(true);
  QMenu* resolution = Submenu(sound, "N10", "Разрешение", N10);
  auto* bitsGroup = new QActionGroup(this);
  Radio(resolution, bitsGroup, "N11", "8 бит")->setChecked(true);
  Radio(resolution, bitsGroup, "N12", "16 бит");
  N10->setVisible(false);
  N10->setEnabled(false);
  QAction* n17 = nullptr;
  QMenu* filters = Submenu(sound, "N17", "Фильтры", n17);
  auto* filterGroup = new QActionGroup(this);
  N18 = Radio(filters, filterGroup, "N18", "Без фильтра");
  N03341 = Radio(filters, filterGroup, "N03341", "ПФ 0,3 .. 3,4 кГц");
  N501 = Radio(filters, filterGroup, "N501", "РФ 50 Гц");
  N18->setChecked(true);

  QAction* n9 = nullptr;
  QMenu* view = Submenu(popup_, "N9", "Отображение звуковых файлов", n9);
  n9->setIcon(PictureIcon(Picture::ViewOptions));
  // No mode is checked until the settings or the user choose one; then one always is.
  auto* viewGroup = new QActionGroup(this);
  N16 = Radio(view, viewGroup, "N16", "Осциллограмма");
  C1 = Radio(view, viewGroup, "C1", "Cпектр");
  C1->setVisible(false);
  C1->setEnabled(false);
  N19 = Radio(view, viewGroup, "N19", "Спектрограмма");
  view->addSeparator();
  n12 = Check(view, "n12", "Включить режим заполнения");

  QAction* n20 = nullptr;
  QMenu* chart = Submenu(popup_, "N20", "Диаграмма", n20);
  n20->setIcon(PictureIcon(Picture::Chart));
  N21 = Check(chart, "N21", "Обновлять диаграмму автоматически");
  N22 = Check(chart, "N22", "Отображать маркеры");
  popup_->addSeparator();
  N4 = Item(popup_, "N4", "Сохранить настройки");
  N4->setIcon(PictureIcon(Picture::SaveSettings));
  popup_->addSeparator();
  N6 = Item(popup_, "N6", "О программе");
  N6->setIcon(PictureIcon(Picture::About));

  for (QAction* action : {DelAllEvent, Loadfile, SaveFile, DelEvent}) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  ApplyPopup(table_.Popup());
  table_.AddListener(this);
}

MainActions::~MainActions() { table_.RemoveListener(this); }

void MainActions::AttachTo(QWidget* widget) {
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  // A scroll area reports the place within its viewport.
  auto* area = qobject_cast<QAbstractScrollArea*>(widget);
  QWidget* origin = area ? area->viewport() : widget;
  connect(widget, &QWidget::customContextMenuRequested, popup_,
          [this, origin](const QPoint& at) { popup_->popup(origin->mapToGlobal(at)); });
  widget->addActions({DelAllEvent, Loadfile, SaveFile, DelEvent});
}

void MainActions::ApplyPopup(const PopupState& state) {
  DelAllEvent->setEnabled(state.DelAllEvent);
  Loadfile->setEnabled(state.Loadfile);
  SaveFile->setEnabled(state.SaveFile);
  DelEvent->setEnabled(state.DelEvent);
  Report->setEnabled(state.Report);
}

}  // namespace sky
