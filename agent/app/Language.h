#pragma once

// The user-interface language: HKLM Software\Vantorel\Lumiveil "Language" names it by a short
// code ("EN", "pt-br", "Cns", ...), applied once when the agent's object is created.

#include <QString>

namespace App {

// The Windows language identifier of a code (upper-cased, cut at the first "-"); 0 for an
// empty or unknown code.
unsigned LanguageIdForCode(const QString& code);
// The locale of a language identifier (0x0816 -> Portuguese, Portugal); C for 0 or unknown.
QString LocaleNameForLanguageId(unsigned languageId);

// Applies code as the thread's locale (QLocale's default). False, and nothing changed, for an
// empty or unknown code.
bool ApplyLanguage(const QString& code);
// Reads "Language" from the machine's product key and applies it. False when there is no
// key, no value or no known code.
bool ApplyLanguageFromRegistry();

} // namespace App
