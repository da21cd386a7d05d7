// The command table with its visible and enabled rules, and the language table.

#include "agent/app/Commands.h"
#include "agent/app/Language.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace App;

namespace {

// Only host numbers 1 through 5 map to commands; 1 and 5 are spot-checked here, and zero, negative
// or larger numbers map to kCmdNone.
TEST(Commands, HostNumbersMapOntoMenuIds)
{
    EXPECT_EQ(CommandIdFor(1), unsigned(kCmdLoginAs));
    EXPECT_EQ(CommandIdFor(5), unsigned(kCmdStopTasks));
    for (long other : { 0L, 6L, -1L, 32780L, 33001L })
        EXPECT_EQ(CommandIdFor(other), unsigned(kCmdNone)) << other;
    EXPECT_EQ(CommandText(kCmdScanNow), QStringLiteral("Scan Now (Debug Mode)"));
}

// One row of the state table: a controller state, the expected visibility of commands 1..5 in
// host-number order, and one enabled flag that holds for all five.
struct StateCase {
    const char* name;
    CommandState state;
    // Visible: commands 1..5.
    bool visible[5];
    bool enabled;
};

TEST(Commands, VisibleAndEnabledRules)
{
    const StateCase cases[] = {
        { "ready", { true, false, false, false }, { false, true, true, false, false }, true },
        { "ready in debug mode", { true, false, true, false }, { false, true, true, true, false }, true },
        { "scheduled scan", { false, true, true, false }, { false, false, false, false, true }, true },
        { "engine busy", { false, false, false, false }, { false, false, false, false, true }, true },
        { "idle engine, unattended job current", { true, true, false, false }, { false, false, false, false, true },
            true },
        { "modal window open", { true, false, true, true }, { false, true, true, true, false }, false },
    };
    for (const StateCase& c : cases) {
        for (long command = 1; command <= 5; ++command) {
            const unsigned id = CommandIdFor(command);
            // The index is command - 1 because host numbers start at 1.
            EXPECT_EQ(IsCommandVisible(id, c.state), c.visible[command - 1]) << c.name << " command " << command;
            EXPECT_EQ(IsCommandEnabled(id, c.state), c.enabled) << c.name << " command " << command;
        }
        // Numbers just outside the range map to kCmdNone, which is neither visible nor enabled in
        // any row.
        for (long command : { 0L, 6L }) {
            EXPECT_FALSE(IsCommandVisible(CommandIdFor(command), c.state)) << c.name;
            EXPECT_FALSE(IsCommandEnabled(CommandIdFor(command), c.state)) << c.name;
        }
    }
    // Exit is disabled under a default-constructed state.
    EXPECT_FALSE(IsCommandEnabled(kCmdExit, CommandState {}));
}

TEST(Language, CodesOfTheTable)
{
    struct Case {
        const char* code;
        unsigned id;
    };
    // Codes match regardless of case (CNT and cn give the same id), but only as whole codes: a
    // leading dash, extra letters, an empty or unknown code give 0.
    const Case cases[] = { { "pt-br", 0x0816 }, { "Cns", 0x0804 }, { "CNT", 0x0404 }, { "cn", 0x0404 },
        { "es", 0x0C0A }, { "AR", 0x0001 }, { "en-US", 0x0409 }, { "XX", 0 }, { "", 0 }, { "-EN", 0 }, { "ENG", 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageIdForCode(QString::fromLatin1(c.code)), c.id) << c.code;
}

// The language code is read from the machine-wide product key and applied as the default locale;
// the result is false when the key is missing or the code is unknown.
TEST(Language, AppliedFromTheMachineKey)
{
    LumiveilTest::TestEnvironment env;
    Platform::RegistryResetForTesting();
    // Keeps the current default locale so it can be restored at the end and does not leak into
    // later tests in the process.
    const QLocale saved;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    EXPECT_FALSE(ApplyLanguageFromRegistry()) << "no product key";

    Platform::CRegKey key;
    ASSERT_EQ(key.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil")),
        Platform::ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue(QStringLiteral("Language"), QStringLiteral("pt-br")), Platform::ERROR_SUCCESS);
    EXPECT_TRUE(ApplyLanguageFromRegistry());
    // The locale applied for pt-br is pt_PT, as asserted here.
    EXPECT_EQ(QLocale().name(), QStringLiteral("pt_PT"));

    ASSERT_EQ(key.SetStringValue(QStringLiteral("Language"), QStringLiteral("Cns")), Platform::ERROR_SUCCESS);
    EXPECT_TRUE(ApplyLanguageFromRegistry());
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));

    // An unknown code returns false and leaves the locale applied before it in place.
    ASSERT_EQ(key.SetStringValue(QStringLiteral("Language"), QStringLiteral("XX")), Platform::ERROR_SUCCESS);
    EXPECT_FALSE(ApplyLanguageFromRegistry());
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN")) << "an unknown code changes nothing";

    QLocale::setDefault(saved);
    Platform::RegistryResetForTesting();
}

} // namespace
