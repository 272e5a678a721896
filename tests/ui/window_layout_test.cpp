// The window's layout: the resize rules, the popup menu tree, the accessible names, the about
// box and the mixer button.
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "eventlog/event_table.h"
#include "ui/about_box.h"
#include "ui/actions.h"
#include "ui/chart_panel.h"
#include "ui/event_table_panel.h"
#include "ui/recording_panel.h"
#include "ui/signal_view.h"
#include "ui/up_down.h"
#include "window_fixture.h"

namespace sky::test {

class WindowLayoutTest : public QObject {
  Q_OBJECT
 private slots:
  void resizeRules_data();
  void resizeRules();
  void columnsShareTheRestOfTheGrid();
  void aCountOfMillionsPushesTheModeAlong();
  void resizeShowsTheCurrentEventAgain();
  void captionsEndBeforeTheirNeighbours();
  void popupMenuTree();
  void popupMenuOpensWithTheRightButton();
  void controlsHaveTheirAccessibleNames();
  void aboutBoxIsMadeOnceAndCentredEachTime();
  void aboutBoxCaptionsFitInsideIt();
  void theModeLabelKeepsTheStatusFont();
  void mixerButtonSaysWhenThereIsNoMixer();
};

void WindowLayoutTest::resizeRules_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::addColumn<bool>("wide");
  QTest::newRow("415") << 415 << 667 << false;
  QTest::newRow("450") << 450 << 600 << false;
  QTest::newRow("451") << 451 << 700 << true;
  QTest::newRow("612") << 612 << 768 << true;
}

void WindowLayoutTest::resizeRules() {
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(bool, wide);
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->show();
  window->resize(width, height);
  QCOMPARE(window->size(), QSize(width, height));
  const RecordingPanel& p = window->ControlPanel();
  for (QWidget* w : std::initializer_list<QWidget*>{p.DelEventFileCheckBox, p.AutoSaveCheckBox,
                                                    p.ShutDownCheckBox, p.DayComboBox,
                                                    p.MonthComboBox, p.PlaycontinueSpeedButton}) {
    QCOMPARE(w->isVisible(), wide);
  }
  const QRect chart = window->Chart().geometry();
  QCOMPARE(chart, QRect(0, height - 195, width, 195));
  QCOMPARE(p.geometry(), QRect(0, chart.top() - 111 - 1, width, 111));
  const EventTablePanel& t = window->TablePanel();
  QCOMPARE(t.Label_mode()->geometry(), QRect(120, p.y() - 15, 150, 15));
  QCOMPARE(t.Label_allevent()->geometry(), QRect(0, p.y() - 15, 120, 15));
  QCOMPARE(t.Label_message()->geometry(), QRect(270, p.y() - 15, width - 270, 15));
  QCOMPARE(t.View()->geometry(), QRect(0, 168, width, t.Label_mode()->y() - 168 - 1));
  QCOMPARE(window->Signal().geometry(), QRect(0, 0, width, 165));
  QCOMPARE(window->Signal().WaveBox()->width(), width - 8);
  // The size limits hold.
  window->resize(2000, 2000);
  QCOMPARE(window->size(), QSize(612, 768));
  window->resize(10, 10);
  QCOMPARE(window->size(), QSize(415, 540));
}

void WindowLayoutTest::columnsShareTheRestOfTheGrid() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  QTableView* grid = window->TablePanel().View();
  grid->resize(406, grid->height());
  window->TablePanel().FitColumns();
  QCOMPARE(grid->columnWidth(0), 32);
  for (int c = 1; c < 4; ++c) QCOMPARE(grid->columnWidth(c), 125);
}

void WindowLayoutTest::aCountOfMillionsPushesTheModeAlong() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  std::vector<EventRow> rows(1000000, EventRow{"1", "1_1_2026_0-0_0", " 1.00", ""});
  window->Log().Table().SetLoadedRows(std::move(rows));
  const EventTablePanel& t = window->TablePanel();
  QCOMPARE(t.Label_allevent()->text(), QString("Всего событий: 1000000"));
  QVERIFY(t.Label_allevent()->width() >= t.Label_allevent()->sizeHint().width());
  QCOMPARE(t.Label_mode()->x(), t.Label_allevent()->geometry().right() + 1);
  QCOMPARE(t.Label_message()->geometry().right(), window->width() - 1);
}

void WindowLayoutTest::resizeShowsTheCurrentEventAgain() {
  WorkingFolder folder;
  WriteTableWithEvents(folder.Path() / "obs.evt", {"5_3_2004_7-12_0"}, {"5_3_2004_7-12_0"});
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes, {"obs.evt"});
  window->show();
  window->Actions().N16->trigger();
  const int before = window->Signal().WaveBox()->Picture().width();
  window->resize(600, 700);
  QCOMPARE(window->Signal().WaveBox()->Picture().width(), 592);
  QVERIFY(before != 592);
}

void WindowLayoutTest::captionsEndBeforeTheirNeighbours() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->resize(612, 768);
  const RecordingPanel& p = window->ControlPanel();
  const std::vector<std::pair<QWidget*, QWidget*>> neighbours = {
      {p.shortsignalCheckBox, p.RadioButton1},
      {p.AutoLevelCheckBox, p.AutoLevelEdit},
      {p.longsignalCheckBox, p.LongSignalEdit},
      {p.StopRecTimeLabel, p.StopRecTimeEdit},
      {p.NoSaveCheckBox, p.UpDown3},
      {p.AutoSaveCheckBox, p.AutoSaveEdit},
  };
  for (const auto& [caption, next] : neighbours) {
    QVERIFY2(caption->x() + caption->sizeHint().width() <= next->x(),
             qPrintable(caption->objectName()));
    QVERIFY2(caption->width() >= caption->sizeHint().width(), qPrintable(caption->objectName()));
  }
  // The wide controls fit inside the widest window.
  for (QWidget* w : p.findChildren<QWidget*>()) {
    if (w->parentWidget() == &p) {
      QVERIFY2(w->geometry().right() < 612,
               qPrintable(w->objectName() + " " + w->metaObject()->className()));
    }
  }
}

void WindowLayoutTest::popupMenuTree() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  QMenu* menu = window->Actions().PopupMenu1();
  // Caption, shortcut, enabled, visible, checkable, checked, per item of the tree in order;
  // separators as "-".
  QStringList tree;
  const std::function<void(QMenu*, QString)> walk = [&](QMenu* m, QString depth) {
    for (QAction* a : m->actions()) {
      if (a->isSeparator()) {
        tree << depth + "-";
        continue;
      }
      tree << QString("%1%2|%3|%4%5%6%7")
                  .arg(depth, a->text(), a->shortcut().toString(), a->isEnabled() ? "e" : "",
                       a->isVisible() ? "v" : "", a->isCheckable() ? "c" : "",
                       a->isChecked() ? "x" : "");
      if (a->menu()) walk(a->menu(), depth + "..");
    }
  };
  walk(menu, "");
  const QStringList expected = {
      "Начать новую таблицу|Shift+Del|ev",
      "Загрузить таблицу из файла|F3|ev",
      "Сохранить таблицу событий|F2|v",
      "-",
      "Удалить событие|Del|v",
      "-",
      "Отчет||v",
      "-",
      "Параметры звука||ev",
      "..Частота дискретизации||ev",
      "....11025 Гц||evc",
      "....22050 Гц||evc",
      "....44100 Гц||evcx",
      "..Разрешение||",
      "....8 бит||evcx",
      "....16 бит||evc",
      "..Фильтры||ev",
      "....Без фильтра||evcx",
      "....ПФ 0,3 .. 3,4 кГц||evc",
      "....РФ 50 Гц||evc",
      "Отображение звуковых файлов||ev",
      "..Осциллограмма||evcx",  // checked by the first start, which has no settings file
      "..Cпектр||c",
      "..Спектрограмма||evc",
      "..-",
      "..Включить режим заполнения||evc",
      "Диаграмма||ev",
      "..Обновлять диаграмму автоматически||evc",
      "..Отображать маркеры||evcx",
      "-",
      "Сохранить настройки||ev",
      "-",
      "О программе||ev",
  };
  QCOMPARE(tree, expected);
  QCOMPARE(window->Actions().DelEvent->toolTip(), QString("Удаляет текущее событие"));
  for (QAction* a : menu->actions()) {
    if (!a->isSeparator()) QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
  }
  // Choosing a view mode unchecks the others of its group.
  window->Actions().N19->trigger();
  window->Actions().N16->trigger();
  QVERIFY(window->Actions().N16->isChecked() && !window->Actions().N19->isChecked());
}

void WindowLayoutTest::popupMenuOpensWithTheRightButton() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  QMenu* menu = window->Actions().PopupMenu1();
  const QList<QWidget*> areas = {window->TablePanel().View()->viewport(), &window->ControlPanel(),
                                 window->Signal().WaveBox()};
  for (QWidget* area : areas) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                            area->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(area, &event);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), area->mapToGlobal(QPoint(20, 20)));
    menu->hide();
  }
}

void WindowLayoutTest::controlsHaveTheirAccessibleNames() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  const QList<QPair<QString, QString>> names = {
      {"recordSpeedButton", "Запись"},
      {"stopSpeedButton", "Стоп"},
      {"PlaycontinueSpeedButton", "Воспроизведение подряд"},
      {"WaveBox", "Звуковой файл"},
      {"eventtable", "Таблица событий"},
      {"Indicator", "Индикатор уровня"},
      {"Chart1", "Диаграмма"},
      {"UpDown3", "Уровень вкл. записи"},
      {"UpDown8", "Контраст"},
      {"UpDown7", "Масштабирование"},
      {"mixbutton", "Уровень записи"},
      {"RadioButton2", "средний"},
      {"shortsignalCheckBox", "Фильтр импульсных помех"},
      {"NoSaveCheckBox", "Не сохранять аудио файлы "},
  };
  for (const auto& [object, name] : names) {
    auto* widget = window->findChild<QWidget*>(object);
    QVERIFY2(widget, qPrintable(object));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY2(accessible, qPrintable(object));
    QCOMPARE(accessible->text(QAccessible::Name), name);
  }
  const QList<QPair<QString, QString>> descriptions = {
      {"DayComboBox", "День"}, {"MonthComboBox", "Месяц"}, {"HourComboBox", "Час"}};
  for (const auto& [object, description] : descriptions) {
    auto* widget = window->findChild<QWidget*>(object);
    QVERIFY(widget);
    QCOMPARE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description),
             description);
  }
  // The spin controls expose their value to assistive technology.
  QAccessibleInterface* trigger =
      QAccessible::queryAccessibleInterface(window->ControlPanel().UpDown3);
  QVERIFY(trigger->valueInterface());
  QCOMPARE(trigger->valueInterface()->currentValue().toInt(), 20);
}

void WindowLayoutTest::aboutBoxIsMadeOnceAndCentredEachTime() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->show();
  QRect shownAt;
  const auto closeWhenShown = [&] {
    QTimer::singleShot(0, [&] {
      TForm5* box = window->AboutBox();
      QVERIFY(box && box->isVisible() && box->isModal());
      shownAt = box->frameGeometry();
      box->accept();
    });
  };
  closeWhenShown();
  window->Actions().N6->trigger();
  TForm5* first = window->AboutBox();
  QCOMPARE(first->windowTitle(), QString("О программе"));
  QCOMPARE(first->size(), QSize(197, 93));
  QCOMPARE(shownAt.topLeft(), TForm5::CentredOn(window->frameGeometry(), shownAt.size()));
  window->move(40, 30);
  closeWhenShown();
  window->Actions().N6->trigger();
  QCOMPARE(window->AboutBox(), first);
  QCOMPARE(shownAt.topLeft(), TForm5::CentredOn(window->frameGeometry(), shownAt.size()));
  // Halves are rounded toward zero, also left of the screen.
  QCOMPARE(TForm5::CentredOn(QRect(-7, 0, 415, 667), QSize(197, 93)), QPoint(-7 + 207 - 98, 287));
}

void WindowLayoutTest::aboutBoxCaptionsFitInsideIt() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->show();
  QTimer::singleShot(0, [&] { window->AboutBox()->accept(); });
  window->Actions().N6->trigger();
  const TForm5* box = window->AboutBox();
  const auto labels = box->findChildren<QLabel*>();
  QVERIFY(!labels.isEmpty());
  for (const QLabel* label : labels) {
    const QRect needed(label->pos(), label->sizeHint());
    QVERIFY2(box->rect().contains(needed), qPrintable(label->text()));
  }
}

void WindowLayoutTest::theModeLabelKeepsTheStatusFont() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->show();
  const EventTablePanel& t = window->TablePanel();
  const int statusSize = t.Label_allevent()->fontInfo().pixelSize();
  QCOMPARE(t.Label_mode()->fontInfo().pixelSize(), statusSize);
  window->TablePanel().ShowMode(" Режим: Ожидание", QColor(255, 0, 255));
  QCOMPARE(t.Label_mode()->fontInfo().pixelSize(), statusSize);
  window->TablePanel().ShowMode(" Режим: Стоп", QColor(255, 255, 255));
  QCOMPARE(t.Label_mode()->fontInfo().pixelSize(), statusSize);
}

void WindowLayoutTest::mixerButtonSaysWhenThereIsNoMixer() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->ControlPanel().mixbutton->click();
  QCOMPARE(boxes.asked.size(), size_t(1));
  QCOMPARE(boxes.asked[0].icon, MessageIcon::Information);
}

}  // namespace sky::test

QTEST_MAIN(sky::test::WindowLayoutTest)
#include "window_layout_test.moc"
