/*
 * Registers a Qt accessibility factory that gives TForm1 the Window role; null for other objects
 * leaves them to the remaining factories.
 */
#include "ui/window_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "ui/form.h"

namespace sky {
namespace {

QAccessibleInterface* MainWindowInterface(const QString&, QObject* object) {
  auto* form = qobject_cast<TForm1*>(object);
  if (!form) return nullptr;
  return new QAccessibleWidget(form, QAccessible::Window);
}

}  // namespace

void InstallMainWindowAccessibility() {
  // The initialiser runs on the first call only.
  static const bool installed = [] {
    QAccessible::installFactory(MainWindowInterface);
    return true;
  }();
  (void)installed;
}

}  // namespace sky
