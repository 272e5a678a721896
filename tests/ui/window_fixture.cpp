/*
 * Gives the window's tests a private world to run in. A test makes a WorkingFolder, which becomes
 * the process's current folder, optionally fills it with a table and tone files, and then has
 * MakeWindow build a form wired to a ScriptedDialogs. The boxes the form raises are recorded there
 * and answered from queues, so nothing waits for a user. The dialogs are handed over by pointer
 * and must outlive the window. A missing menu item or an unwritable table aborts the whole test
 * program through qFatal.
 */
#include "window_fixture.h"

#include <QFile>
#include <cmath>
#include <fstream>

#include "eventlog/event_table.h"
#include "eventlog/table_file.h"

namespace sky::test {

namespace fs = std::filesystem;

Answer ScriptedDialogs::Message(const QString& caption, const QString& text, MessageIcon icon,
                                AnswerButtons buttons) {
  asked.push_back({caption, text, icon, buttons});
  return NextAnswer(buttons);
}

std::optional<QString> ScriptedDialogs::OpenFileName(const QString& title, const QString&,
                                                     const QString&) {
  fileDialogs << title;
  // An empty queue acts as a cancelled dialog; the title is already recorded by then, so a test
  // can still see that the dialog was shown.
  if (fileNames.empty()) return std::nullopt;
  QString name = fileNames.front();
  fileNames.pop_front();
  return name;
}

std::optional<QString> ScriptedDialogs::SaveFileName(const QString& title, const QString& start,
                                                     const QString& filter,
                                                     const QString& defaultSuffix) {
  saveSuffixes << defaultSuffix;
  // Save dialogs draw from the same name queue as open dialogs, and their titles join the same
  // list, so names must be queued in the order of both kinds together.
  return OpenFileName(title, start, filter);
}

QAction* MenuItem(const QWidget& window, const QString& caption) {
  for (QAction* item : window.findChildren<QAction*>()) {
    if (item->text() == caption) return item;
  }
  qFatal("no menu item %s", qPrintable(caption));
}

QMenu* PopupMenu(const QWidget& window) {
  QMenu* menu = window.findChild<QMenu*>("PopupMenu1");
  if (!menu) qFatal("no popup menu");
  return menu;
}

QStringList ScriptedDialogs::Texts() const {
  QStringList texts;
  for (const auto& box : asked) texts << box.text;
  return texts;
}

WorkingFolder::WorkingFolder(bool withDial) : previous_(QDir::currentPath()) {
  QDir::setCurrent(dir_.path());
  if (withDial) {
    fs::copy_file(fs::path(SKYECHOLOG_SOURCE_DIR) / "data" / "ind1.bmp", Path() / "ind1.bmp");
  }
}

// The body runs before dir_ is destroyed, so the process has left the folder by the time it is
// removed.
WorkingFolder::~WorkingFolder() { QDir::setCurrent(previous_); }

void WorkingFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(Path() / name, std::ios::binary) << bytes;
}

std::string WavBytes(int rate, const std::vector<uint8_t>& samples) {
  std::string out;
  const auto u32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const auto u16 = [&out](uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
  };
  const auto size = static_cast<uint32_t>(samples.size());
  out += "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36.
  u32(36 + size);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate));
  u16(1);
  u16(8);
  out += "data";
  u32(size);
  out.append(samples.begin(), samples.end());
  return out;
}

std::string ToneWav(int rate, int samples) {
  std::vector<uint8_t> s(static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    // The samples stay within 28 to 228 around the midpoint 128, so the cast to a byte cannot
    // wrap.
    s[static_cast<size_t>(i)] =
        static_cast<uint8_t>(128 + std::lround(100 * std::sin(2 * M_PI * 700.0 * i / rate)));
  }
  return WavBytes(rate, s);
}

void WriteTableWithEvents(const fs::path& table, const std::vector<std::string>& names,
                          const std::vector<std::string>& withFiles) {
  EventTable events;
  // Each row gets the "+" mark, even when its name is not in withFiles; such a row then has no
  // audio file.
  for (const auto& name : names) events.AppendEventRow(name, " 1.00", "+");
  std::string error;
  if (!WriteTable(events, table, &error))
    qFatal("cannot write %s: %s", table.c_str(), error.c_str());
  const fs::path folder = table.parent_path() / table.stem();
  fs::create_directories(folder);
  for (const auto& name : withFiles) {
    std::ofstream(folder / (name + ".wav"), std::ios::binary) << ToneWav(11025, 11025);
  }
}

std::unique_ptr<TForm1> MakeWindow(ScriptedDialogs& dialogs, QStringList arguments) {
  FormOptions options;
  options.arguments = std::move(arguments);
  options.dialogs = &dialogs;
  options.pause = [](int) {};
  options.openMixer = [] { return false; };
  return std::make_unique<TForm1>(std::move(options));
}

}  // namespace sky::test
