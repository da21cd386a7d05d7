/*
 * Holds the control texts of each interface language as a table of UTF-8 C strings, turns every
 * row into a Labels of QStrings, and hands back the Labels of a language by its code. labels()
 * builds the whole list once, in a function-local static, so the QStrings are made a single time
 * and the references it returns stay valid for the rest of the program. Any code that matches no
 * row falls back to the first row, the English one.
 */
#include "sandbox/LinkedInLabels.h"

#include <QList>

#include <utility>

namespace Sandbox::LinkedIn {

namespace {

// One row of the table. Its arrays have the sizes of the matching Labels arrays, and the seven
// single texts are packed into words in the order its comment gives, which build() unpacks by
// position.
struct LanguageLabels {
    const char* language;
    std::array<const char*, 4> permission;
    std::array<const char*, 3> visibility;
    std::array<const char*, 2> messageTypes;
    std::array<const char*, 3> invitations;
    // save, cancel, sign in, sign out, updated, email, password
    std::array<const char*, 7> words;
};

// Rows are found by their language code in labels(), and the first row must stay English because
// labels() falls back to it. Inside each array the order is that of valuesOf() for the setting's
// kind, so a stored value's index picks its text: permission "connections" is index 2, which is
// "Your connections" in English and "Vos relations" in French. A row that left an array short
// would get null entries, which fromUtf8 turns into empty texts.
const LanguageLabels kLanguages[] = {
    { "en", { "Everyone", "Your network", "Your connections", "Only you" },
        { "Your name and headline", "Anonymous profile characteristics such as industry and title",
            "You will be totally anonymous" },
        { "I'll accept Introductions and InMail", "Introductions only" },
        { "Anyone on LinkedIn", "Only people who know my email address or appear in my \"Imported Contacts\" list",
            "Only people who appear in my \"Imported Contacts\" list" },
        { "Save changes", "Cancel", "Sign In", "Sign Out", "Your settings have been updated.", "Email address",
            "Password" } },
    { "it", { "Tutti", "La tua rete", "I tuoi collegamenti", "Solo tu" },
        { "Il tuo nome e il sommario", "Caratteristiche anonime del profilo come settore e qualifica",
            "Sarai completamente anonimo" },
        { "Accetto presentazioni e InMail", "Solo presentazioni" },
        { "Chiunque su LinkedIn", "Solo chi conosce il mio indirizzo email o è tra i miei \"Contatti importati\"",
            "Solo chi è tra i miei \"Contatti importati\"" },
        { "Salva modifiche", "Annulla", "Accedi", "Esci", "Le tue impostazioni sono state aggiornate.",
            "Indirizzo email", "Password" } },
    { "fr", { "Tout le monde", "Votre réseau", "Vos relations", "Vous uniquement" },
        { "Votre nom et titre", "Caractéristiques anonymes du profil, comme le secteur et le poste",
            "Vous serez totalement anonyme" },
        { "J'accepte les mises en relation et les InMail", "Mises en relation uniquement" },
        { "Tous les membres de LinkedIn",
            "Uniquement les personnes qui connaissent mon e-mail ou figurent dans mes \"Contacts importés\"",
            "Uniquement les personnes figurant dans mes \"Contacts importés\"" },
        { "Enregistrer les modifications", "Annuler", "S'identifier", "Déconnexion",
            "Vos paramètres ont été mis à jour.", "Adresse e-mail", "Mot de passe" } },
    { "de", { "Alle", "Ihr Netzwerk", "Ihre Kontakte", "Nur Sie" },
        { "Ihr Name und Ihre Überschrift", "Anonyme Profilmerkmale wie Branche und Position",
            "Sie bleiben völlig anonym" },
        { "Ich akzeptiere Empfehlungen und InMails", "Nur Empfehlungen" },
        { "Alle LinkedIn Mitglieder",
            "Nur Personen, die meine E-Mail-Adresse kennen oder in meinen \"Importierten Kontakten\" sind",
            "Nur Personen in meinen \"Importierten Kontakten\"" },
        { "Änderungen speichern", "Abbrechen", "Einloggen", "Abmelden", "Ihre Einstellungen wurden aktualisiert.",
            "E-Mail-Adresse", "Passwort" } },
    { "nl", { "Iedereen", "Uw netwerk", "Uw connecties", "Alleen u" },
        { "Uw naam en kopregel", "Anonieme profielkenmerken zoals branche en functie", "U blijft volledig anoniem" },
        { "Ik accepteer introducties en InMail", "Alleen introducties" },
        { "Iedereen op LinkedIn",
            "Alleen mensen die mijn e-mailadres kennen of in mijn \"Geïmporteerde contacten\" staan",
            "Alleen mensen in mijn \"Geïmporteerde contacten\"" },
        { "Wijzigingen opslaan", "Annuleren", "Aanmelden", "Afmelden", "Uw instellingen zijn bijgewerkt.",
            "E-mailadres", "Wachtwoord" } },
    { "es", { "Todos", "Tu red", "Tus contactos", "Solo tú" },
        { "Tu nombre y titular", "Características anónimas del perfil, como sector y cargo",
            "Serás totalmente anónimo" },
        { "Acepto presentaciones e InMail", "Solo presentaciones" },
        { "Cualquier usuario de LinkedIn", "Solo quienes conocen mi email o aparecen en mis \"Contactos importados\"",
            "Solo quienes aparecen en mis \"Contactos importados\"" },
        { "Guardar cambios", "Cancelar", "Inicia sesión", "Cerrar sesión", "Tu configuración se ha actualizado.",
            "Dirección de email", "Contraseña" } },
    { "pt", { "Todos", "Sua rede", "Suas conexões", "Somente você" },
        { "Seu nome e título", "Características anônimas do perfil, como setor e cargo",
            "Você ficará totalmente anônimo" },
        { "Aceito apresentações e InMail", "Somente apresentações" },
        { "Qualquer pessoa no LinkedIn", "Somente quem sabe meu e-mail ou está nos meus \"Contatos importados\"",
            "Somente quem está nos meus \"Contatos importados\"" },
        { "Salvar alterações", "Cancelar", "Entrar", "Sair", "Suas configurações foram atualizadas.",
            "Endereço de e-mail", "Senha" } },
};

// Converts a fixed-size array of UTF-8 C strings into QStrings. N is deduced from the source, so
// each Labels array gets exactly as many texts as its row holds, and a size mismatch fails to
// compile. fromUtf8 is needed because the rows carry accented letters such as "è" and "Ü".
template <size_t N> std::array<QString, N> texts(const std::array<const char*, N>& source)
{
    std::array<QString, N> result;
    for (size_t i = 0; i < N; ++i)
        result[i] = QString::fromUtf8(source[i]);
    return result;
}

// Copies one row into a Labels: the four choice arrays one to one, and words by position, 0 being
// save through 6 being password. Reordering the words in the table would swap the button texts
// with no compile error.
Labels build(const LanguageLabels& entry)
{
    Labels labels;
    labels.permission = texts(entry.permission);
    labels.visibility = texts(entry.visibility);
    labels.messageTypes = texts(entry.messageTypes);
    labels.invitations = texts(entry.invitations);
    const std::array<QString, 7> words = texts(entry.words);
    labels.save = words[0];
    labels.cancel = words[1];
    labels.signIn = words[2];
    labels.signOut = words[3];
    labels.updated = words[4];
    labels.email = words[5];
    labels.password = words[6];
    return labels;
}

} // namespace

// A linear search over the seven rows with an exact, case-sensitive comparison, so "EN" or "en-GB"
// match nothing and get English.
const Labels& labels(const QString& language)
{
    // The lambda runs only on the first call. C++ runs this initialisation once even when several
    // request threads arrive at the same time, and later calls just read the finished list.
    static const QList<std::pair<QString, Labels>> all = [] {
        QList<std::pair<QString, Labels>> list;
        for (const LanguageLabels& entry : kLanguages)
            list.append({ QString::fromLatin1(entry.language), build(entry) });
        return list;
    }();
    for (const auto& [name, entry] : all) {
        if (name == language)
            return entry;
    }
    // The list has one entry per row of kLanguages, so it is never empty, and first() is the
    // English entry.
    return all.first().second;
}

} // namespace Sandbox::LinkedIn
