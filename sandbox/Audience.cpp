/*
 * Turns the stored audience keys into the labels shown to the account, in its interface language.
 * The key list and the language list are built once, on first use, and the same list is returned
 * to every later caller. The language list is read from the rows of kLabels, in the order they
 * appear there. audienceLabel finds the key's position in audienceKeys() and reads the label at
 * that position from the row whose language matches, so each row's labels must stay in the same
 * order as the keys.
 */
#include "sandbox/Audience.h"

#include <array>

namespace Sandbox {

namespace {

// audienceLabel uses a key's position in audienceKeys() as the index into each row, so this count
// must equal the number of keys.
constexpr int kAudienceCount = 8;

struct LanguageLabels {
    const char* language;
    // In the order of audienceKeys().
    std::array<const char*, kAudienceCount> labels;
};

// The labels the site shows in each interface language, in the order public, everyone,
// friends_of_friends, friends, close_friends, only_me, no_one, custom.
const LanguageLabels kLabels[] = {
    { "en", { "Public", "Everyone", "Friends of Friends", "Friends", "Close Friends", "Only Me", "No One", "Custom" } },
    { "it",
        { "Pubblica", "Tutti", "Amici di amici", "Amici", "Amici più stretti", "Solo io", "Nessuno",
            "Personalizzata" } },
    { "fr",
        { "Public", "Tout le monde", "Amis de leurs amis", "Amis", "Amis proches", "Moi uniquement", "Personne",
            "Personnalisé" } },
    { "de",
        { "Öffentlich", "Alle", "Freunde von Freunden", "Freunde", "Enge Freunde", "Nur ich", "Niemand",
            "Benutzerdefiniert" } },
    { "nl",
        { "Openbaar", "Iedereen", "Vrienden van vrienden", "Vrienden", "Goede vrienden", "Alleen ik", "Niemand",
            "Aangepast" } },
    { "es",
        { "Público", "Todos", "Amigos de amigos", "Amigos", "Mejores amigos", "Solo yo", "Nadie", "Personalizado" } },
    { "pt",
        { "Público", "Todos", "Amigos de amigos", "Amigos", "Amigos próximos", "Somente eu", "Ninguém",
            "Personalizado" } },
};

} // namespace

const QStringList& audienceKeys()
{
    // A function-local static is built on the first call, and the reference stays valid for as
    // long as the program runs.
    static const QStringList keys = {
        "public",
        "everyone",
        "friends_of_friends",
        "friends",
        "close_friends",
        "only_me",
        "no_one",
        "custom",
    };
    return keys;
}

bool isAudienceKey(const QString& key)
{
    return audienceKeys().contains(key);
}

const QStringList& interfaceLanguages()
{
    // "en" comes first here because it is the first row of kLabels, and audienceLabel also falls
    // back to that first row.
    static const QStringList languages = [] {
        QStringList list;
        for (const auto& entry : kLabels)
            list << QString::fromLatin1(entry.language);
        return list;
    }();
    return languages;
}

bool isInterfaceLanguage(const QString& language)
{
    return interfaceLanguages().contains(language);
}

QString audienceLabel(const QString& language, const QString& key)
{
    const qsizetype index = audienceKeys().indexOf(key);
    // A key that is not an audience is returned unchanged, so a person's name passes through as it
    // is.
    if (index < 0)
        return key;
    // This starts on the first row (English) and keeps it when no language matches. For example,
    // ("ja", "friends") gives "Friends", while ("de", "only_me") reads index 5 and gives "Nur
    // ich".
    const LanguageLabels* chosen = &kLabels[0];
    for (const auto& entry : kLabels) {
        if (language == QLatin1String(entry.language))
            chosen = &entry;
    }
    return QString::fromUtf8(chosen->labels[static_cast<size_t>(index)]);
}

} // namespace Sandbox
