/*
 * Checks the setup program's argument parsing. ParseCommandLine turns an argument list into
 * settings plus an ordered list of registry writes. RepairSplitArguments splits arguments that a
 * quoted drive root ran together. ReadCommandLine parses the arguments and also applies the writes
 * to the machine registry. The table tests compare writes as one joined string, so both their
 * content and their order are checked. The last test reads the values back through the platform
 * registry keys.
 */
#include "setup/SetupCommandLine.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using Setup::ParseCommandLine;
using Setup::RegistryWrite;

const QString kMaker = QStringLiteral("Software\\Vantorel");
const QString kToolbar = QStringLiteral("Software\\Vantorel\\Toolbar");

// Builds an expected DWORD write with an empty text, and Text builds a string write with a zero
// DWORD, so each table row stays short.
RegistryWrite Dword(const QString& key, const char* name, quint32 value)
{
    return { key, QLatin1String(name), true, value, QString() };
}
RegistryWrite Text(const QString& key, const char* name, const char* value)
{
    return { key, QLatin1String(name), false, 0, QString::fromUtf8(value) };
}

// Joins each write as key\name=value with "; " between them. One string comparison then catches a
// missing, extra or reordered write, and gtest prints both lists readably.
QString Describe(const QList<RegistryWrite>& writes)
{
    QStringList parts;
    for (const RegistryWrite& w : writes)
        parts << QStringLiteral("%1\\%2=%3").arg(w.keyPath, w.valueName, w.isDword ? QString::number(w.dword) : w.text);
    return parts.join(QStringLiteral("; "));
}

// The flag numbers follow from the expectations themselves. For homepageopt, i gives 1 and Ic
// gives 5, so c is 4 and f is 2, which makes fc 6. For safesearchopt, x, y and z are skipped; f
// alone gives 2, so c and i together give the remaining 5. For homepage, only leading blanks, tabs
// and quotes are trimmed, so the trailing blank and quote stay.
TEST(SetupCommandLineTest, ArgumentsTable)
{
    struct Case {
        const char* label;
        QStringList arguments;
        bool showUserInterface;
        QList<RegistryWrite> writes;
        QString installDir;
        QString language;
    } const cases[] = {
        { "nothing", {}, true, {}, {}, {} },
        { "noui as a value", { "noui" }, false, {}, {}, {} },
        { "noui as a switch, any case", { "/NoUI" }, false, {}, {}, {} },
        { "noui with a dash", { "-noui" }, false, {}, {}, {} },
        { "nosafesearch", { "-nosafesearch" }, true, { Dword(kToolbar, "SafeSearch", 0) }, {}, {} },
        { "accepted without effect", { "/uninstall", "nodb", "-ADVANCED", "noplugins", "whatever" }, true, {}, {}, {} },
        { "home page, leading blanks tabs and quotes trimmed", { "homepage= \t\"http://example.org/ \"" }, true,
            { Text(kMaker, "SafeSearchHomePage", "http://example.org/ \"") }, {}, {} },
        { "home page options f and c", { "homepageopt=fc" }, true, { Dword(kMaker, "SafeSearchHomePageFlags", 6) }, {},
            {} },
        { "home page options upper case", { "HomePageOpt=FC" }, true, { Dword(kMaker, "SafeSearchHomePageFlags", 6) },
            {}, {} },
        { "home page options without letters", { "homepageopt=" }, true,
            { Dword(kMaker, "SafeSearchHomePageFlags", 0) }, {}, {} },
        { "safe search options, all three anywhere", { "safesearchopt=\" xcyfzi" }, true,
            { Dword(kMaker, "SafeSearchFlags", 7) }, {}, {} },
        { "install folder and language trimmed on both ends",
            { "installdir=\" /opt/Lumiveil \"", "vantorellanguage=\tde-DE " }, true, {}, "/opt/Lumiveil", "de-DE" },
        { "writes in the order given", { "homepageopt=i", "nosafesearch", "homepage=x" }, true,
            { Dword(kMaker, "SafeSearchHomePageFlags", 1), Dword(kToolbar, "SafeSearch", 0),
                Text(kMaker, "SafeSearchHomePage", "x") },
            {}, {} },
        { "noui with a home page", { "noui", "homepage=http://a.example/" }, false,
            { Text(kMaker, "SafeSearchHomePage", "http://a.example/") }, {}, {} },
        { "a quoted drive root ran into the language", { "installdir=C:\" vantorellanguage=IT" }, true, {},
            "C:", "IT" },
    };
    // Each case parses on its own, and SCOPED_TRACE adds its label to any failure. Strings are
    // compared as std::string so that gtest can print both sides.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Setup::ParsedCommandLine parsed = ParseCommandLine(c.arguments);
        EXPECT_EQ(parsed.settings.showUserInterface, c.showUserInterface);
        EXPECT_EQ(Describe(parsed.writes).toStdString(), Describe(c.writes).toStdString());
        EXPECT_EQ(parsed.settings.installDir.toStdString(), c.installDir.toStdString());
        EXPECT_EQ(parsed.settings.language.toStdString(), c.language.toStdString());
    }
}

TEST(SetupCommandLineTest, KeptSwitches)
{
    // Arguments that leave no writes in the table still set their own flags, whether given with a
    // slash, a dash or nothing.
    const Setup::SetupSettings settings = ParseCommandLine({ "/uninstall", "nodb", "-advanced", "noplugins" }).settings;
    EXPECT_TRUE(settings.uninstall);
    EXPECT_TRUE(settings.noDatabase);
    EXPECT_TRUE(settings.advanced);
    EXPECT_TRUE(settings.noPlugins);
}

TEST(SetupCommandLineTest, SplitRepairTable)
{
    struct Case {
        QStringList in;
        QStringList out;
    } const cases[] = {
        { { "installdir=C:\" vantorellanguage=EN" }, { "installdir=C:", "vantorellanguage=EN" } },
        { { "installdir=C:\"  " }, { "installdir=C:" } },
        { { "a", "x=D:\" y=E:\" z" }, { "a", "x=D:", "y=E:", "z" } },
        { { "homepage=http://x/" }, { "homepage=http://x/" } },
    };
    // In these cases a value ending in a drive root and a quote, as C:", has swallowed the words
    // after it. The repair cuts at the quote, drops the blanks and makes each following word its
    // own argument, so "x=D:\" y=E:\" z" becomes x=D:, y=E: and z. An argument without that
    // pattern passes unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(Setup::RepairSplitArguments(c.in), c.out) << c.in.join(QLatin1Char('|')).toStdString();
}

TEST(SetupCommandLineTest, ReadingWritesTheMachineValues)
{
    LumiveilTest::TestEnvironment environment;
    // Starts from a reset registry so that values left by earlier tests can't satisfy the reads
    // below.
    Platform::RegistryResetForTesting();
    const Setup::SetupSettings settings = Setup::ReadCommandLine(
        { "noui", "homepage=\"http://home.example/", "homepageopt=Ic", "safesearchopt=f", "nosafesearch" });
    EXPECT_FALSE(settings.showUserInterface);

    // The reads go through HKEY_LOCAL_MACHINE. The leading quote of the home page is trimmed, Ic
    // gives 5 because letter case doesn't matter, f gives 2, and nosafesearch writes 0 under the
    // Toolbar key.
    Platform::CRegKey maker;
    ASSERT_EQ(maker.Open(Platform::HKEY_LOCAL_MACHINE, kMaker, Platform::KEY_READ), Platform::ERROR_SUCCESS);
    QString home;
    EXPECT_EQ(maker.QueryStringValue(QStringLiteral("SafeSearchHomePage"), &home), Platform::ERROR_SUCCESS);
    EXPECT_EQ(home, QStringLiteral("http://home.example/"));
    // flags starts at 99 rather than one of the expected values, so a read that leaves it
    // untouched can't pass by chance.
    Platform::DWORD flags = 99;
    EXPECT_EQ(maker.QueryDWORDValue(QStringLiteral("SafeSearchHomePageFlags"), &flags), Platform::ERROR_SUCCESS);
    EXPECT_EQ(flags, 5u);
    EXPECT_EQ(maker.QueryDWORDValue(QStringLiteral("SafeSearchFlags"), &flags), Platform::ERROR_SUCCESS);
    EXPECT_EQ(flags, 2u);
    Platform::CRegKey toolbar;
    ASSERT_EQ(toolbar.Open(Platform::HKEY_LOCAL_MACHINE, kToolbar, Platform::KEY_READ), Platform::ERROR_SUCCESS);
    EXPECT_EQ(toolbar.QueryDWORDValue(QStringLiteral("SafeSearch"), &flags), Platform::ERROR_SUCCESS);
    EXPECT_EQ(flags, 0u);
    // Reset again so the values written here don't reach later tests.
    Platform::RegistryResetForTesting();
}

} // namespace
