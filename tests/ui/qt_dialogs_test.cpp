// The real save dialog: a typed name without a suffix gets ".evt", and an existing file of that
// name is replaced only after the question.
#include "ui/qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <functional>

namespace sky::test {

namespace {

// Runs step on the modal box of type T once it is up.
template <typename T>
void WhenShown(std::function<void(T*)> step) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, step] {
    auto* box = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    step(box);
  });
  timer->start();
}

// Types name into the dialog's name field and presses its Save.
void TypeAndSave(QFileDialog* dialog, const QString& name) {
  auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
  auto* files = dialog->findChild<QListView*>("listView");
  QVERIFY(edit && files);
  // Typing into the focused name field drops the earlier selection; the offscreen dialog has no
  // focus, so that is done here.
  files->clearSelection();
  edit->setText(name);
  QMetaObject::invokeMethod(dialog, "accept");
}

}  // namespace

class QtDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void aTypedNameGetsTheSuffixAndAnExistingFileIsReplacedOnlyAfterTheQuestion();
};

void QtDialogsTest::aTypedNameGetsTheSuffixAndAnExistingFileIsReplacedOnlyAfterTheQuestion() {
  QTemporaryDir folder;
  std::ofstream(QDir(folder.path()).filePath("X.evt").toStdString()) << "old";
  QWidget parent;
  QtDialogs dialogs(&parent);
  QString question;
  // X: the question about X.evt, answered No, so the dialog stays; then Y, which is new.
  WhenShown<QFileDialog>([&](QFileDialog* dialog) {
    WhenShown<QMessageBox>([&, dialog](QMessageBox* box) {
      question = box->text();
      box->button(QMessageBox::No)->click();
      QTimer::singleShot(50, dialog, [dialog] { TypeAndSave(dialog, "Y"); });
    });
    TypeAndSave(dialog, "X");
  });
  const auto name =
      dialogs.SaveFileName("Сохранить таблицу ", folder.path(), "Файлы таблиц (*.evt)", "evt");
  QVERIFY2(question.contains("X.evt"), qPrintable(question));
  QVERIFY(name.has_value());
  QCOMPARE(QFileInfo(*name).fileName(), QString("Y.evt"));
  QCOMPARE(QFileInfo(*name).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
}

}  // namespace sky::test

QTEST_MAIN(sky::test::QtDialogsTest)
#include "qt_dialogs_test.moc"
