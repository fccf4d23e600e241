#pragma once

#include <QString>
#include <QStringList>

namespace i18n {

// The translation for a user whose preferred languages are `uiLanguages` (as QLocale gives them,
// "pt-BR", "en-US", ...): "pt_BR" for Portuguese, empty for English, the language of the source
// texts. The first language the program speaks decides; others are passed over.
QString translationFor(const QStringList& uiLanguages);

// Installs the translation the system's locale asks for, and Qt's own for its dialogs where the
// system has it. Call once, after the application object exists and before anything is shown or
// printed. Returns the translation installed, empty for none.
QString installTranslations();

} // namespace i18n
