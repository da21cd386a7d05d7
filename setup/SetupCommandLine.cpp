/*
 * Turns the setup program's arguments into a settings record and a list of registry values, then
 * writes those values. RepairSplitArguments first mends run-together arguments. Each argument is
 * then matched against one table, whose first matching row runs its handler on the shared
 * ParsedCommandLine. Settings are overwritten, so a repeated argument keeps its last value. Writes
 * are appended and applied in argument order, so the last write of a value wins in the registry.
 * An unknown argument matches no row and changes nothing.
 */
#include "setup/SetupCommandLine.h"

#include "platform/registry/Registry.h"

#include <functional>

namespace Setup {

namespace {

const QString kMakerKey = QStringLiteral("Software\\Vantorel");
const QString kToolbarKey = QStringLiteral("Software\\Vantorel\\Toolbar");

// The characters a quoted value carries at its ends.
bool IsTrimmed(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'"';
}

QString TrimLeading(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && IsTrimmed(text.at(start)))
        ++start;
    return text.mid(start);
}

// Example: "\"/opt/x\" " becomes "/opt/x"; a text of only these characters becomes empty.
QString TrimBothEnds(const QString& text)
{
    QString result = TrimLeading(text);
    while (!result.isEmpty() && IsTrimmed(result.back()))
        result.chop(1);
    return result;
}

RegistryWrite DwordWrite(const QString& key, const QString& name, quint32 value)
{
    return { key, name, true, value, QString() };
}

// A named argument: a plain switch when it has no "=", else its text after the "=".
struct Argument {
    // Names ending in "=" match as prefixes, the others must equal the whole argument. "homepage="
    // and "homepageopt=" never clash because they differ before the "=".
    const char* name; // lower case, with "=" for the ones that carry a value
    std::function<void(const QString& value, ParsedCommandLine*)> apply;
};

const QList<Argument>& Arguments()
{
    // Built once on first use; the first matching row wins.
    static const QList<Argument> table = {
        { "noui", [](const QString&, ParsedCommandLine* p) { p->settings.showUserInterface = false; } },
        { "nosafesearch",
            [](const QString&, ParsedCommandLine* p) {
                p->writes.append(DwordWrite(kToolbarKey, QStringLiteral("SafeSearch"), 0));
            } },
        { "uninstall", [](const QString&, ParsedCommandLine* p) { p->settings.uninstall = true; } },
        { "nodb", [](const QString&, ParsedCommandLine* p) { p->settings.noDatabase = true; } },
        { "advanced", [](const QString&, ParsedCommandLine* p) { p->settings.advanced = true; } },
        { "noplugins", [](const QString&, ParsedCommandLine* p) { p->settings.noPlugins = true; } },
        { "homepage=",
            [](const QString& value, ParsedCommandLine* p) {
                // Only leading characters are trimmed here, unlike installdir=: the value ` "x"`
                // is stored as `x"`.
                p->writes.append({ kMakerKey, QStringLiteral("SafeSearchHomePage"), false, 0, TrimLeading(value) });
            } },
        { "homepageopt=",
            [](const QString& value, ParsedCommandLine* p) {
                p->writes.append(DwordWrite(kMakerKey, QStringLiteral("SafeSearchHomePageFlags"), BrowserFlags(value)));
            } },
        { "safesearchopt=",
            [](const QString& value, ParsedCommandLine* p) {
                p->writes.append(DwordWrite(kMakerKey, QStringLiteral("SafeSearchFlags"), BrowserFlags(value)));
            } },
        { "installdir=",
            [](const QString& value, ParsedCommandLine* p) { p->settings.installDir = TrimBothEnds(value); } },
        { "vantorellanguage=",
            [](const QString& value, ParsedCommandLine* p) { p->settings.language = TrimBothEnds(value); } },
    };
    return table;
}

void ApplyArgument(const QString& argument, ParsedCommandLine* parsed)
{
    // Only one leading "-" or "/" is stripped, so "--noui" becomes "-noui" and matches nothing.
    const bool isSwitch = argument.startsWith(u'-') || argument.startsWith(u'/');
    const QString name = isSwitch ? argument.mid(1) : argument;
    for (const Argument& known : Arguments()) {
        const QLatin1String knownName(known.name);
        if (knownName.endsWith(u'=')) {
            // The prefix includes the "=": "HomePage=x" passes "x", while a bare "homepage"
            // matches no row.
            if (name.startsWith(knownName, Qt::CaseInsensitive)) {
                known.apply(name.mid(knownName.size()), parsed);
                return;
            }
        } else if (name.compare(knownName, Qt::CaseInsensitive) == 0) {
            known.apply(QString(), parsed);
            return;
        }
    }
}

} // namespace

QStringList RepairSplitArguments(const QStringList& arguments)
{
    static const QString kRunTogether = QStringLiteral(":\" ");
    QStringList repaired = arguments;
    for (qsizetype i = 0; i < repaired.size(); ++i) {
        // Example: `installdir=C:" noui` is cut to `installdir=C:` and `noui` is inserted after
        // it. The quote is dropped, and the inserted argument is examined on the next pass, so
        // several run-together pieces split one by one.
        const qsizetype at = repaired[i].indexOf(kRunTogether);
        if (at < 0)
            continue;
        const QString rest = repaired[i].mid(at + kRunTogether.size()).trimmed();
        repaired[i] = repaired[i].left(at + 1);
        // A marker at the very end leaves no rest, so nothing is inserted.
        if (!rest.isEmpty())
            repaired.insert(i + 1, rest);
    }
    return repaired;
}

quint32 BrowserFlags(const QString& letters)
{
    // Example: "IF" gives 3, " ic" gives 5 and "ifc" 7. The letters count anywhere, so "office"
    // also gives 7, and text without any of them gives 0.
    const QString text = TrimLeading(letters).toLower();
    quint32 flags = 0;
    if (text.contains(u'i'))
        flags |= 1;
    if (text.contains(u'f'))
        flags |= 2;
    if (text.contains(u'c'))
        flags |= 4;
    return flags;
}

ParsedCommandLine ParseCommandLine(const QStringList& arguments)
{
    ParsedCommandLine parsed;
    for (const QString& argument : RepairSplitArguments(arguments))
        ApplyArgument(argument, &parsed);
    return parsed;
}

void ApplyRegistryWrites(const QList<RegistryWrite>& writes)
{
    for (const RegistryWrite& write : writes) {
        Platform::CRegKey key;
        // Each write opens or creates its own key. A key that cannot be created skips only that
        // write, and the set calls' results are not checked.
        if (key.Create(Platform::HKEY_LOCAL_MACHINE, write.keyPath,
                Platform::KEY_READ | Platform::KEY_WRITE | Platform::KEY_WOW64_64KEY)
            != Platform::ERROR_SUCCESS)
            continue;
        if (write.isDword)
            key.SetDWORDValue(write.valueName, write.dword);
        else
            key.SetStringValue(write.valueName, write.text);
    }
}

SetupSettings ReadCommandLine(const QStringList& arguments)
{
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    // The writes happen before the caller chooses between the wizard and the direct removal, so
    // "noui" runs get them too.
    ApplyRegistryWrites(parsed.writes);
    return parsed.settings;
}

} // namespace Setup
