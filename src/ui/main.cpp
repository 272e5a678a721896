// skyecholog: the desktop window. skyecholog [TABLE.evt [/record]]
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "ui/form.h"
#include "ui/qt_translations.h"

namespace {

constexpr const char* kUsage =
    "Usage: skyecholog [TABLE.evt [/record]]\n"
    "Opens the window of Skyecholog, the recorder of radio echoes.\n"
    "  TABLE.evt   the event table to open at the start (its audio folder lies beside it)\n"
    "  /record     start recording into that table at once\n"
    "The headless commands are in skyecholog-cli (skyecholog-cli --help).\n";

// Asked before any window exists, so that it also answers where no display is.
bool AsksForHelp(int argc, char** argv) {
  // Index 0 is the program's name, so the search starts at 1; the option counts at any later
  // position, even after a table name.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AsksForHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // The application object comes before the translations, the argument list and the form, which
  // all need it. The form is declared later, so it is destroyed first, while the application still
  // exists.
  QApplication app(argc, argv);
  QApplication::setApplicationName("Skyecholog");
  QApplication::setApplicationDisplayName("Skyecholog");
  sky::InstallQtRussianTranslations(app);
  sky::FormOptions options;
  // mid(1) drops the program's name: "skyecholog night.evt /record" gives the form "night.evt" and
  // "/record".
  options.arguments = QApplication::arguments().mid(1);
  sky::TForm1 form(std::move(options));
  form.show();
  return QApplication::exec();
}
