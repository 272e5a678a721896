// The window's layout: the resize rules, the popup menu tree, the accessible names, the about
// box and the mixer button.
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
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

// Qt Test runs the private slots as tests, and resizeRules_data supplies the rows of resizeRules
// by its name. Each test makes its folder, its boxes and then its window. Destruction goes the
// other way round, so the window is gone before the boxes it points to and before the folder it
// works in.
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
  void theModeLabelHoldsEachOfItsTexts();
  void aButtonThatIsDownLooksPressed();
  void mixerButtonSaysWhenThereIsNoMixer();
};

// The rows sit at both width limits, 415 and 612, and on both sides of the step at which the wide
// controls appear: 450 still hides them, 451 shows them.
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
  // isVisible is false for any child of a window that is not shown, so without this the wide rows
  // would fail.
  window->show();
  window->resize(width, height);
  QCOMPARE(window->size(), QSize(width, height));
  const QWidget& p = *Control(*window, "controlPanel");
  // The check box and the line edit of the auto-save share one accessible name; the template type
  // picks the one meant.
  for (QWidget* w : std::initializer_list<QWidget*>{
           Control<QCheckBox>(p, "Удалять аудио файлы"),
           Control<QCheckBox>(p, "Автосохранение через"),
           Control<QCheckBox>(p, "Выключить компьютер"), Control<QComboBox>(p, "DayComboBox"),
           Control<QComboBox>(p, "MonthComboBox"),
           Control<QToolButton>(p, "Воспроизведение подряд"), Control<QComboBox>(p, "Детектор"),
           Control<QDoubleSpinBox>(p, "Тон несущей, Гц"),
           Control<QDoubleSpinBox>(p, "Порог над шумом, дБ"),
           Control<QDoubleSpinBox>(p, "Доплер ±, Гц")}) {
    QCOMPARE(w->isVisible(), wide);
  }
  const QRect chart = Control(*window, "ChartPanel")->geometry();
  QCOMPARE(chart, QRect(0, height - 195, width, 195));
  // The window is stacked from the bottom up, so each expected top comes from the part below it.
  // At 415 by 667 the chart starts at 667 - 195 = 472, the panel at 472 - 112 = 360 with one free
  // pixel row under it, and the status row at 360 - 15 = 345.
  QCOMPARE(p.geometry(), QRect(0, chart.top() - 111 - 1, width, 111));
  // The mode label is 150 wide by design, or as wide as its longest text needs.
  const QLabel* mode = Control<QLabel>(*window, "Label_mode");
  const int modeWidth = mode->width();
  QVERIFY(modeWidth >= 150 && modeWidth < 200);
  QCOMPARE(mode->geometry(), QRect(120, p.y() - 15, modeWidth, 15));
  QCOMPARE(Control<QLabel>(*window, "Label_allevent")->geometry(), QRect(0, p.y() - 15, 120, 15));
  // The message label takes all that the two labels before it leave. With a mode label of 150 in a
  // window of 415 it starts at 270 and is 145 wide.
  const int messageLeft = 120 + modeWidth;
  QCOMPARE(Control<QLabel>(*window, "Label_message")->geometry(),
           QRect(messageLeft, p.y() - 15, width - messageLeft, 15));
  // The grid absorbs the changes in height. Its top stays at 168, and at height 667 it gets 345 -
  // 168 - 1 = 176, which keeps one pixel free above the status row.
  QCOMPARE(Control<QTableView>(*window, "Таблица событий")->geometry(),
           QRect(0, 168, width, mode->y() - 168 - 1));
  QCOMPARE(Control(*window, "Panel1")->geometry(), QRect(0, 0, width, 165));
  QCOMPARE(Control(*window, "Звуковой файл")->width(), width - 8);
  // The size limits hold.
  window->resize(2000, 2000);
  // Requests beyond either limit are clamped in both directions, so the smallest height, 540, is
  // checked here although no data row uses it.
  QCOMPARE(window->size(), QSize(612, 768));
  window->resize(10, 10);
  QCOMPARE(window->size(), QSize(415, 540));
}

void WindowLayoutTest::columnsShareTheRestOfTheGrid() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->show();
  QTableView* grid = Control<QTableView>(*window, "Таблица событий");
  // Column 0 keeps 32 pixels; the other three share the rest, each a pixel over its third.
  for (const auto& [width, share] : {std::pair{415, 128}, std::pair{612, 194}}) {
    window->resize(width, window->height());
    QCOMPARE(grid->width(), width);
    QCOMPARE(grid->columnWidth(0), 32);
    for (int c = 1; c < 4; ++c) QCOMPARE(grid->columnWidth(c), share);
  }
}

void WindowLayoutTest::aCountOfMillionsPushesTheModeAlong() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  // Only the number of rows matters here, so they are all alike. The vector is moved into the
  // table to spare a copy of a million rows.
  std::vector<EventRow> rows(1000000, EventRow{"1", "1_1_2026_0-0_0", " 1.00", ""});
  window->Log().Table().SetLoadedRows(std::move(rows));
  QCOMPARE(Control<QLabel>(*window, "Label_allevent")->text(), QString("Всего событий: 1000000"));
  // The count label is normally 120 wide, as resizeRules expects. With seven digits it must be at
  // least as wide as its text asks for, or the count would be cut off.
  QVERIFY(Control<QLabel>(*window, "Label_allevent")->width() >=
          Control<QLabel>(*window, "Label_allevent")->sizeHint().width());
  // QRect::right() is the last pixel inside the rectangle, so the next label starts one further.
  // For the same reason the message label has to end at the window's width minus 1.
  QCOMPARE(Control<QLabel>(*window, "Label_mode")->x(),
           Control<QLabel>(*window, "Label_allevent")->geometry().right() + 1);
  QCOMPARE(Control<QLabel>(*window, "Label_message")->geometry().right(), window->width() - 1);
}

void WindowLayoutTest::resizeShowsTheCurrentEventAgain() {
  WorkingFolder folder;
  // The event needs its audio file in the folder beside the table, since the test looks at the
  // picture drawn from it.
  WriteTableWithEvents(folder.Path() / "obs.evt", {"5_3_2004_7-12_0"}, {"5_3_2004_7-12_0"});
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes, {"obs.evt"});
  window->show();
  MenuItem(*window, "Осциллограмма")->trigger();
  const int before = Control<WaveBoxWidget>(*window, "Звуковой файл")->Picture().width();
  window->resize(600, 700);
  // The wave box is 8 narrower than the window, so a picture redrawn for a width of 600 is 592
  // wide. A picture merely kept from before the resize would have its old width.
  QCOMPARE(Control<WaveBoxWidget>(*window, "Звуковой файл")->Picture().width(), 592);
  // If the picture had been 592 wide from the start, the comparison above would pass without any
  // redrawing.
  QVERIFY(before != 592);
}

void WindowLayoutTest::theModeLabelHoldsEachOfItsTexts() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->show();
  auto* table = window->findChild<EventTablePanel*>();
  QVERIFY(table);
  const QLabel* mode = Control<QLabel>(*window, "Label_mode");
  const QLabel* message = Control<QLabel>(*window, "Label_message");
  // The width is taken before the first text is set and must hold for all of them, so the label
  // has to be sized in advance for its longest text and not for the current one.
  const int width = mode->width();
  for (const char* text :
       {" Режим: Стоп", " Режим: Ожидание", " Режим: Запись", " Режим: Воспроизведение",
        " Режим: Сохранение...", "Режим: Выключение..."}) {
    // The texts are set directly on the panel, so no recording, playback or shutdown has to be
    // started to see them.
    table->ShowMode(QString::fromUtf8(text), Qt::white);
    QVERIFY2(mode->width() >= mode->sizeHint().width(), text);
    // The table's name begins after it, and does not move from one mode to the next.
    QCOMPARE(message->x(), mode->x() + mode->width());
    QCOMPARE(mode->width(), width);
  }
}

// The mean brightness of the button's face, up and down, must differ plainly.
void WindowLayoutTest::aButtonThatIsDownLooksPressed() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->show();
  QToolButton* button = Control<QToolButton>(*window, "Стоп");
  // Grabs the button as it is drawn now and averages its pixels from 0 (black) to 255 (white), so
  // the result covers the face, the icon and the border alike.
  const auto brightness = [button] {
    const QImage face = button->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < face.height(); ++y) {
      for (int x = 0; x < face.width(); ++x) sum += qGray(face.pixel(x, y));
    }
    return sum / (face.width() * face.height());
  };
  const double up = brightness();
  // The state is set directly instead of by a click, so that only the look changes and the stop
  // action does not run.
  window->ControlPanel().SetDown(RecordingPanel::PushButton::kStop, true);
  const double down = brightness();
  qInfo("mean brightness up %.1f, down %.1f", up, down);
  // The difference is signed: a pressed button must be darker. A mean of 200 up and 130 down
  // passes, while 200 and 150 does not, and neither does a button that gets lighter.
  QVERIFY2(up - down > 60, qPrintable(QString("up %1, down %2").arg(up).arg(down)));
}

void WindowLayoutTest::captionsEndBeforeTheirNeighbours() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  // At the widest size the controls that narrow windows hide take part in the layout too.
  window->resize(612, 768);
  const QWidget& p = *Control(*window, "controlPanel");
  // Each pair is a caption and the control to its right. Several pairs share one accessible name,
  // trailing space included, so the lookup tells them apart by type only.
  const std::vector<std::pair<QWidget*, QWidget*>> neighbours = {
      {Control<QCheckBox>(p, "Фильтр импульсных помех"), Control<QRadioButton>(p, "мягкий")},
      {Control<QCheckBox>(p, "Авто-регулировка. уровня "),
       Control<QLineEdit>(p, "Авто-регулировка. уровня ")},
      {Control<QCheckBox>(p, "Игнор. сигн. длительн. более"),
       Control<QLineEdit>(p, "Игнор. сигн. длительн. более")},
      {Control<QLabel>(p, "StopRecTimeLabel"), Control<QLineEdit>(p, "Останавливать запись через")},
      {Control<QCheckBox>(p, "Не сохранять аудио файлы "),
       Control<UpDown>(p, "Уровень вкл. записи")},
      {Control<QCheckBox>(p, "Автосохранение через"),
       Control<QLineEdit>(p, "Автосохранение через")},
  };
  for (const auto& [caption, next] : neighbours) {
    // The size hint is the room the full text needs in the current font. This check keeps that
    // room clear of the neighbour; the next one makes sure that the caption itself is wide enough
    // not to cut its text.
    QVERIFY2(caption->x() + caption->sizeHint().width() <= next->x(),
             qPrintable(caption->objectName()));
    QVERIFY2(caption->width() >= caption->sizeHint().width(), qPrintable(caption->objectName()));
  }
  // The wide controls fit inside the widest window.
  for (QWidget* w : p.findChildren<QWidget*>()) {
    // Only direct children are measured, because a geometry is relative to the parent, and a
    // deeper widget's right edge would not be a position in the panel.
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
  QMenu* menu = PopupMenu(*window);
  // Caption, shortcut, enabled, visible, checkable, checked, per item of the tree in order;
  // separators as "-".
  QStringList tree;
  // Visits the menu depth first and writes one line per action, with two dots for each level. A
  // line such as "Удалить событие|Del|v" is an item that is visible but disabled, as it lacks the
  // "e". The lambda is held in a std::function so that it can call itself.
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
  // This is the state of a window without a table or settings file. An item's flags are its own:
  // the hidden, disabled submenu "Разрешение" still has entries that count as enabled and visible.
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
      "Веб-страница станции||evc",
      "-",
      "Сохранить настройки||ev",
      "-",
      "О программе||ev",
  };
  QCOMPARE(tree, expected);
  QCOMPARE(MenuItem(*window, "Удалить событие")->toolTip(), QString("Удаляет текущее событие"));
  // Only the top level is required to have icons; the submenus are not looked into.
  for (QAction* a : menu->actions()) {
    if (!a->isSeparator()) QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
  }
  // Choosing a view mode unchecks the others of its group.
  MenuItem(*window, "Спектрограмма")->trigger();
  // The oscillogram is already checked at the start, so the spectrogram has to be chosen first.
  // Otherwise the end state would equal the initial one and prove nothing about the group.
  MenuItem(*window, "Осциллограмма")->trigger();
  QVERIFY(MenuItem(*window, "Осциллограмма")->isChecked() &&
          !MenuItem(*window, "Спектрограмма")->isChecked());
}

void WindowLayoutTest::popupMenuOpensWithTheRightButton() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  QMenu* menu = PopupMenu(*window);
  // The table is a scroll area, which gets its mouse and context menu events through the viewport,
  // so the event must go there and not to the view itself.
  const QList<QWidget*> areas = {Control<QTableView>(*window, "Таблица событий")->viewport(),
                                 &window->ControlPanel(), Control(*window, "Звуковой файл")};
  for (QWidget* area : areas) {
    // The event carries both the local and the global point, and the menu is expected at the
    // global one. Each area lies elsewhere in the window, so a menu placed by local coordinates
    // would be noticed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                            area->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(area, &event);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), area->mapToGlobal(QPoint(20, 20)));
    // Without hiding it, the menu left open by one area would satisfy the visibility check of the
    // next.
    menu->hide();
  }
}

void WindowLayoutTest::controlsHaveTheirAccessibleNames() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  // The widgets are found by object name, not through Control, which searches by the very
  // accessible names being checked.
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
      {"ToneSpinBox", "Тон несущей, Гц"},
      {"ToneThresholdSpinBox", "Порог над шумом, дБ"},
      {"DopplerSpinBox", "Доплер ±, Гц"},
  };
  for (const auto& [object, name] : names) {
    auto* widget = window->findChild<QWidget*>(object);
    QVERIFY2(widget, qPrintable(object));
    // Asking the accessibility interface gives what a screen reader receives. For a button without
    // an accessible name of its own that is its caption, which the widget's accessibleName() would
    // not return.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY2(accessible, qPrintable(object));
    QCOMPARE(accessible->text(QAccessible::Name), name);
  }
  const QList<QPair<QString, QString>> descriptions = {{"DayComboBox", "День"},
                                                       {"MonthComboBox", "Месяц"},
                                                       {"HourComboBox", "Час"},
                                                       {"DetectorComboBox", "Детектор"}};
  for (const auto& [object, description] : descriptions) {
    auto* widget = window->findChild<QWidget*>(object);
    QVERIFY(widget);
    QCOMPARE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description),
             description);
  }
  // The spin controls expose their value to assistive technology.
  QAccessibleInterface* trigger =
      QAccessible::queryAccessibleInterface(Control<UpDown>(*window, "Уровень вкл. записи"));
  QVERIFY(trigger->valueInterface());
  // 20 is the trigger level of a start without a settings file, which the fresh working folder
  // ensures.
  QCOMPARE(trigger->valueInterface()->currentValue().toInt(), 20);
}

void WindowLayoutTest::aboutBoxIsMadeOnceAndCentredEachTime() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->show();
  QRect shownAt;
  const auto closeWhenShown = [&] {
    // The about box is modal, so trigger() does not return until it is closed. The timer is
    // therefore set beforehand and fires inside the box's own event loop, where it notes the
    // position and accepts the box.
    QTimer::singleShot(0, [&] {
      TForm5* box = window->findChild<TForm5*>();
      QVERIFY(box && box->isVisible() && box->isModal());
      shownAt = box->frameGeometry();
      box->accept();
    });
  };
  closeWhenShown();
  MenuItem(*window, "О программе")->trigger();
  TForm5* first = window->findChild<TForm5*>();
  QCOMPARE(first->windowTitle(), QString("О программе"));
  QCOMPARE(first->size(), QSize(197, 93));
  QCOMPARE(shownAt.topLeft(), TForm5::CentredOn(window->frameGeometry(), shownAt.size()));
  // Moving the window between the two showings makes a position remembered from the first one fail
  // the second check.
  window->move(40, 30);
  closeWhenShown();
  MenuItem(*window, "О программе")->trigger();
  // The same pointer shows that the closed box was kept as a child of the window and used again.
  QCOMPARE(window->findChild<TForm5*>(), first);
  QCOMPARE(shownAt.topLeft(), TForm5::CentredOn(window->frameGeometry(), shownAt.size()));
  // Halves are rounded toward zero, also left of the screen.
  QCOMPARE(TForm5::CentredOn(QRect(-7, 0, 415, 667), QSize(197, 93)), QPoint(-7 + 207 - 98, 287));
}

void WindowLayoutTest::aboutBoxCaptionsFitInsideIt() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->show();
  QTimer::singleShot(0, [&] { window->findChild<TForm5*>()->accept(); });
  MenuItem(*window, "О программе")->trigger();
  const TForm5* box = window->findChild<TForm5*>();
  const auto labels = box->findChildren<QLabel*>();
  // Without any labels the loop below would check nothing and the test would still pass.
  QVERIFY(!labels.isEmpty());
  for (const QLabel* label : labels) {
    // Uses the size the text needs at the label's position, not the label's actual size, so a
    // caption cut off by a label that is too small is found as well.
    const QRect needed(label->pos(), label->sizeHint());
    QVERIFY2(box->rect().contains(needed), qPrintable(label->text()));
  }
}

void WindowLayoutTest::theModeLabelKeepsTheStatusFont() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  window->show();
  // fontInfo describes the font really in use after matching, so the comparison holds whether the
  // size was set in points or in pixels. The event count label beside it serves as the reference.
  const int statusSize = Control<QLabel>(*window, "Label_allevent")->fontInfo().pixelSize();
  QCOMPARE(Control<QLabel>(*window, "Label_mode")->fontInfo().pixelSize(), statusSize);
  window->findChild<EventTablePanel*>()->ShowMode(" Режим: Ожидание", QColor(255, 0, 255));
  QCOMPARE(Control<QLabel>(*window, "Label_mode")->fontInfo().pixelSize(), statusSize);
  window->findChild<EventTablePanel*>()->ShowMode(" Режим: Стоп", QColor(255, 255, 255));
  QCOMPARE(Control<QLabel>(*window, "Label_mode")->fontInfo().pixelSize(), statusSize);
}

void WindowLayoutTest::mixerButtonSaysWhenThereIsNoMixer() {
  WorkingFolder folder;
  ScriptedDialogs boxes;
  auto window = MakeWindow(boxes);
  // MakeWindow's openMixer returns false, which stands for a system without a mixer, so the click
  // must lead to exactly one information box.
  Control<QToolButton>(*window, "Уровень записи")->click();
  QCOMPARE(boxes.asked.size(), size_t(1));
  QCOMPARE(boxes.asked[0].icon, MessageIcon::kInformation);
}

}  // namespace sky::test

// Creates the QApplication that widgets need before it runs the tests. The moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(sky::test::WindowLayoutTest)
#include "window_layout_test.moc"
