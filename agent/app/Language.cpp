/*
 * Maps a short language code to a Windows-style language identifier through one table, and maps an
 * identifier back to a Qt locale name through the same table. ApplyLanguage chains the two lookups
 * and sets Qt's default locale. ApplyLanguageFromRegistry feeds it the "Language" string from the
 * machine's product key.
 */
#include "agent/app/Language.h"

#include "common/ProfileKeys.h"

#include "platform/registry/Registry.h"

#include <QLocale>

#include <array>

namespace App {

namespace {

struct LanguageEntry {
    const char* code;
    unsigned primary;
    unsigned sub;
    const char* locale;
};

// Both lookups take the first matching row. CN and CNT give the same identifier, so the reverse
// lookup stops at CN; both rows name zh_TW.
constexpr std::array<LanguageEntry, 15> kLanguages { {
    { "EN", 0x09, 1, "en_US" },
    { "IT", 0x10, 1, "it_IT" },
    { "PT", 0x16, 2, "pt_PT" },
    { "DE", 0x07, 1, "de_DE" },
    { "ES", 0x0A, 3, "es_ES" },
    { "FR", 0x0C, 1, "fr_FR" },
    { "JP", 0x11, 1, "ja_JP" },
    { "CN", 0x04, 1, "zh_TW" },
    { "CNT", 0x04, 1, "zh_TW" },
    { "CNS", 0x04, 2, "zh_CN" },
    { "AR", 0x01, 0, "ar" },
    { "EL", 0x08, 1, "el_GR" },
    { "HE", 0x0D, 1, "he_IL" },
    { "NL", 0x13, 1, "nl_NL" },
    { "RU", 0x19, 1, "ru_RU" },
} };

unsigned MakeLanguageId(const LanguageEntry& entry)
{
    // The sub value goes above bit 10. For PT, (2 << 10) | 0x16 = 0x816; for AR, sub 0 leaves
    // 0x01.
    return (entry.sub << 10) | entry.primary;
}

} // namespace

unsigned LanguageIdForCode(const QString& code)
{
    QString key = code.toUpper();
    // "pt-br" becomes "PT-BR", is cut to "PT" and yields 0x816. "Cns" becomes "CNS" and yields (2
    // << 10) | 4 = 0x804.
    const qsizetype dash = key.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        key.truncate(dash);
    if (key.isEmpty())
        return 0;
    for (const LanguageEntry& entry : kLanguages) {
        if (key == QLatin1String(entry.code))
            return MakeLanguageId(entry);
    }
    return 0;
}

QString LocaleNameForLanguageId(unsigned languageId)
{
    for (const LanguageEntry& entry : kLanguages) {
        if (MakeLanguageId(entry) == languageId)
            return QString::fromLatin1(entry.locale);
    }
    return QStringLiteral("C");
}

bool ApplyLanguage(const QString& code)
{
    // Zero doubles as "unknown", so the default locale is left untouched.
    const unsigned id = LanguageIdForCode(code);
    if (id == 0)
        return false;
    // The thread locale and the user-interface language are one setting here: Qt's default
    // locale, which formats numbers and dates and selects translations.
    QLocale::setDefault(QLocale(LocaleNameForLanguageId(id)));
    return true;
}

bool ApplyLanguageFromRegistry()
{
    Platform::CRegKey key;
    if (key.Open(Platform::HKEY_LOCAL_MACHINE, ProfileKeys::ProductKey(), Platform::KEY_READ)
        != Platform::ERROR_SUCCESS)
        return false;
    QString code;
    if (key.QueryStringValue(QStringLiteral("Language"), &code, 256) != Platform::ERROR_SUCCESS)
        return false;
    return ApplyLanguage(code);
}

} // namespace App
