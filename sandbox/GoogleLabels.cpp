/*
 * Holds every language's control texts as UTF-8 tables and turns them, on first use, into Labels
 * objects. labels() looks these up by language code, with English as the fallback.
 */
#include "sandbox/GoogleLabels.h"

#include <QList>

namespace Sandbox::Google {

namespace {

// One table row; each array must follow the order Labels expects, since build copies by position.
struct LanguageLabels {
    const char* language;
    // Same order as permissionValues(): extended circles, anyone, your circles, only you, specific
    // people.
    std::array<const char*, 5> privacy;
    // Same order as hangoutValues(): hangout, request, ignore.
    std::array<const char*, 3> hangout;
    // everyone else, saving, saved, not saved, save, cancel, yes, customize, sign out
    std::array<const char*, 9> words;
};

// English comes first, and labels() relies on that for its fallback.
const LanguageLabels kLanguages[] = {
    { "en", { "Extended circles", "Anyone", "Your circles", "Only you", "Specific people" },
        { "Hangout directly", "Send a request", "Ignore" },
        { "Everyone else", "Saving...", "Saved", "Not saved", "Save", "Cancel", "Yes", "Customize", "Sign out" } },
    { "it", { "Cerchie estese", "Chiunque", "Le tue cerchie", "Solo tu", "Persone specifiche" },
        { "Hangout diretto", "Invia una richiesta", "Ignora" },
        { "Tutti gli altri", "Salvataggio...", "Salvato", "Non salvato", "Salva", "Annulla", "Sì", "Personalizza",
            "Esci" } },
    { "fr", { "Cercles étendus", "Tout le monde", "Vos cercles", "Vous uniquement", "Personnes spécifiques" },
        { "Hangout direct", "Envoyer une demande", "Ignorer" },
        { "Tous les autres", "Enregistrement...", "Enregistré", "Non enregistré", "Enregistrer", "Annuler", "Oui",
            "Personnaliser", "Déconnexion" } },
    { "de", { "Erweiterte Kreise", "Jeder", "Meine Kreise", "Nur ich", "Bestimmte Personen" },
        { "Direkt per Hangout", "Anfrage senden", "Ignorieren" },
        { "Alle anderen", "Wird gespeichert...", "Gespeichert", "Nicht gespeichert", "Speichern", "Abbrechen", "Ja",
            "Anpassen", "Abmelden" } },
    { "nl", { "Uitgebreide kringen", "Iedereen", "Je kringen", "Alleen jij", "Specifieke mensen" },
        { "Direct een Hangout", "Verzoek sturen", "Negeren" },
        { "Alle anderen", "Bezig met opslaan...", "Opgeslagen", "Niet opgeslagen", "Opslaan", "Annuleren", "Ja",
            "Aanpassen", "Uitloggen" } },
    { "es", { "Círculos ampliados", "Cualquier usuario", "Tus círculos", "Solo tú", "Personas específicas" },
        { "Hangout directo", "Enviar una solicitud", "Ignorar" },
        { "Todos los demás", "Guardando...", "Guardado", "No guardado", "Guardar", "Cancelar", "Sí", "Personalizar",
            "Cerrar sesión" } },
    { "pt", { "Círculos estendidos", "Qualquer pessoa", "Seus círculos", "Somente você", "Pessoas específicas" },
        { "Hangout direto", "Enviar uma solicitação", "Ignorar" },
        { "Todos os outros", "Salvando...", "Salvo", "Não salvo", "Salvar", "Cancelar", "Sim", "Personalizar",
            "Sair" } },
};

// Copies the two arrays index for index and spreads words by fixed positions into the named
// fields. fromUtf8 keeps accented texts such as "Déconnexion" intact.
Labels build(const LanguageLabels& entry)
{
    Labels labels;
    for (size_t i = 0; i < entry.privacy.size(); ++i)
        labels.privacy[i] = QString::fromUtf8(entry.privacy[i]);
    for (size_t i = 0; i < entry.hangout.size(); ++i)
        labels.hangout[i] = QString::fromUtf8(entry.hangout[i]);
    const auto word = [&entry](size_t i) { return QString::fromUtf8(entry.words[i]); };
    labels.everyoneElse = word(0);
    labels.saving = word(1);
    labels.saved = word(2);
    labels.notSaved = word(3);
    labels.save = word(4);
    labels.cancel = word(5);
    labels.yes = word(6);
    labels.customize = word(7);
    labels.signOut = word(8);
    return labels;
}

} // namespace

const Labels& labels(const QString& language)
{
    // Built on the first call only; a static local is initialised once even with concurrent
    // callers, so every returned reference points into this one lasting list.
    static const QList<std::pair<QString, Labels>> all = [] {
        QList<std::pair<QString, Labels>> list;
        for (const LanguageLabels& entry : kLanguages)
            list.append({ QString::fromLatin1(entry.language), build(entry) });
        return list;
    }();
    // Exact, case-sensitive match: "EN" or "en-US" finds nothing.
    for (const auto& [name, entry] : all) {
        if (name == language)
            return entry;
    }
    // Any unmatched language, including an empty one, gets the first row, English; the table
    // always has entries.
    return all.first().second;
}

} // namespace Sandbox::Google
