// eventdash-client's start-up: options, data folder and log, device commands, language, window.
#pragma once

#include <QString>

class QLocale;
class QTranslator;

namespace EventDashClient {

// <datadir>/eventdash/translations/eventdash_<lang>.qm next to the program when that file exists,
// otherwise the copy compiled into the resources, ":/i18n/eventdash_<lang>.qm".
QString languageFilePath(const QString& lang);

// The language whose file the client installs: `requested` when given (--lang), otherwise the first
// of the locale's languages (as "de_AT", then "de") that has a file, otherwise English.
QString chooseLanguage(const QString& requested, const QLocale& locale);

// Loads the host's language file into `translator` and installs it on the application. False (with
// `warning` for the user) when the file is missing or unreadable; `translator` then holds English,
// so that no text shows as its key.
bool installLanguage(const QString& lang, QTranslator& translator, QString* warning);

// The whole program; returns its exit code.
int runClient(int argc, char** argv);

} // namespace EventDashClient
