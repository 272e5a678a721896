// The window speaks Russian throughout, so Qt's own texts (the buttons of a message box, the
// file dialogs) are given in Russian too, whatever the system's language.
#pragma once

class QCoreApplication;

namespace sky {

// Installs Qt's Russian translations on app when they are installed on this computer (Debian:
// qt6-translations-l10n); without them Qt's texts stay in English. Main thread, once.
bool InstallQtRussianTranslations(QCoreApplication& app);

}  // namespace sky
