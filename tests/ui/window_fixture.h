// What the window's tests share: a working folder of their own with the dial picture, boxes that
// the test answers, and small event files and tables.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/scripted_answers.h"
#include "ui/dialogs.h"
#include "ui/form.h"

namespace sky::test {

struct AskedBox {
  QString caption;
  QString text;
  MessageIcon icon;
  AnswerButtons buttons;
};

// Answers the boxes from a queue; an Ok box needs no answer. A question without a queued answer
// is answered Cancel (or No without Cancel) and noted as unexpected.
class ScriptedDialogs final : public Dialogs, public ScriptedAnswers {
 public:
  Answer Message(const QString& caption, const QString& text, MessageIcon icon,
                 AnswerButtons buttons) override;
  std::optional<QString> OpenFileName(const QString& title, const QString& start,
                                      const QString& filter) override;
  std::optional<QString> SaveFileName(const QString& title, const QString& start,
                                      const QString& filter, const QString& defaultSuffix) override;

  std::deque<QString> fileNames;
  std::vector<AskedBox> asked;
  QStringList fileDialogs;   // the titles of the file dialogs shown, in order
  QStringList saveSuffixes;  // the default suffix of each save dialog, in order
  // The texts asked, in order.
  QStringList Texts() const;
};

// A temporary working folder, made current for the test's lifetime.
class WorkingFolder {
 public:
  explicit WorkingFolder(bool withDial = true);
  ~WorkingFolder();
  std::filesystem::path Path() const { return dir_.path().toStdString(); }
  void Write(const std::string& name, const std::string& bytes) const;

 private:
  QTemporaryDir dir_;
  QString previous_;
};

// An 8-bit mono WAV at rate with samples as given.
std::string WavBytes(int rate, const std::vector<uint8_t>& samples);
// A WAV of n samples of a tone of peak magnitude 100.
std::string ToneWav(int rate, int samples);

// A table file of the named events (durations " 1.00"); the audio folder beside it gets a file
// for each name in withFiles.
void WriteTableWithEvents(const std::filesystem::path& table, const std::vector<std::string>& names,
                          const std::vector<std::string>& withFiles);

// The window's controls as a user or a screen reader finds them: a widget by its accessible name
// (a button without one by its caption, which is what a screen reader says), or by its control
// name where it has neither (the labels, the lists); a menu item by its caption. A control that
// is not there ends the test.
template <typename T = QWidget>
T* Control(const QWidget& window, const QString& name) {
  for (T* control : window.findChildren<T*>()) {
    if (control->accessibleName() == name) return control;
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    if (button && control->accessibleName().isEmpty() && button->text() == name) return control;
  }
  if (T* control = window.findChild<T*>(name)) return control;
  qFatal("no control named %s", qPrintable(name));
}
QAction* MenuItem(const QWidget& window, const QString& caption);
QMenu* PopupMenu(const QWidget& window);

// The menu items of one window by their captions.
class MenuItems {
 public:
  explicit MenuItems(const QWidget& window) : window_(window) {}
  QAction* operator()(const QString& caption) const { return MenuItem(window_, caption); }

 private:
  const QWidget& window_;
};

// A window over the scripted boxes, with no real pauses, from the current working folder.
std::unique_ptr<TForm1> MakeWindow(ScriptedDialogs& dialogs, QStringList arguments = {});

}  // namespace sky::test
