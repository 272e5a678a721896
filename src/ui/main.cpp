// skyecholog: the desktop window. skyecholog [TABLE.evt [/record]]
#include <QApplication>

#include "ui/form.h"
#include "ui/qt_translations.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Skyecholog");
  QApplication::setApplicationDisplayName("Skyecholog");
  sky::InstallQtRussianTranslations(app);
  sky::FormOptions options;
  options.arguments = QApplication::arguments().mid(1);
  sky::TForm1 form(std::move(options));
  form.show();
  return QApplication::exec();
}
