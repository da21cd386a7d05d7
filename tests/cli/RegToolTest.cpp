// lumiveil-reg, run in-process: output, exit codes, and bad input that must not touch the hive.
#include "platform/registry/RegTool.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// Outcome of one in-process run: the exit code plus the text the tool wrote to its standard output
// and error streams.
struct Result {
    int code;
    QString out;
    QString err;
};

// Resets the registry before and after every test, so values set by one test cannot be seen by the
// next.
class RegToolTest : public ::testing::Test {
protected:
    void SetUp() override { RegistryResetForTesting(); }
    void TearDown() override { RegistryResetForTesting(); }

    // Calls runRegTool directly with QTextStreams that write into the strings of the returned
    // Result, so no child process is started.
    Result run(const QStringList& args)
    {
        Result result;
        QTextStream out(&result.out);
        QTextStream err(&result.err);
        result.code = runRegTool(args, out, err);
        return result;
    }
    // Snapshot of everything under HKCU\Software in export form; comparing two snapshots shows
    // whether a command changed the hive at all.
    QString exportAll() { return run({ QStringLiteral("export"), QStringLiteral("HKCU\\Software") }).out; }

    LumiveilTest::TestEnvironment m_env;
};

// Mixed-case path; the get in SetThenGetEveryType spells it in other case to show that lookups
// ignore case.
const QString kKey = QStringLiteral("HKCU\\Software\\Vantorel\\Lumiveil");

} // namespace

// Every type is written to the same value name in turn, so each set also replaces a value of
// another type. Read back, a dword given as 0x1F prints as 31, binary hex prints in lower case,
// multi_sz prints one string per line and an empty sz prints only a newline.
TEST_F(RegToolTest, SetThenGetEveryType)
{
    struct Case {
        const char* type;
        QStringList data;
        QString printed;
    };
    const Case cases[] = {
        { "sz", { QStringLiteral("hello world") }, QStringLiteral("hello world\n") },
        { "expand_sz", { QStringLiteral("%HOME%/x") }, QStringLiteral("%HOME%/x\n") },
        { "dword", { QStringLiteral("4294967295") }, QStringLiteral("4294967295\n") },
        { "dword", { QStringLiteral("0x1F") }, QStringLiteral("31\n") },
        { "qword", { QStringLiteral("18446744073709551615") }, QStringLiteral("18446744073709551615\n") },
        { "binary", { QStringLiteral("00FF7a") }, QStringLiteral("00ff7a\n") },
        { "multi_sz", { QStringLiteral("one"), QStringLiteral("two") }, QStringLiteral("one\ntwo\n") },
        { "sz", { QString() }, QStringLiteral("\n") },
    };
    for (const Case& c : cases) {
        QStringList args { QStringLiteral("set"), kKey, QStringLiteral("Value"), QStringLiteral("--type"),
            QString::fromLatin1(c.type) };
        // Each --data adds one string; only multi_sz accepts several, as the two-string sz case in
        // the bad-input test shows.
        for (const QString& item : c.data)
            args << QStringLiteral("--data") << item;
        const Result set = run(args);
        ASSERT_EQ(set.code, 0) << c.type << ": " << set.err.toStdString();
        // Root alias, key names and value name all differ in case from the set, yet must find the
        // same value.
        const Result get = run({ QStringLiteral("get"),
            QStringLiteral("hkey_current_user\\software\\VANTOREL\\lumiveil"), QStringLiteral("VALUE") });
        EXPECT_EQ(get.code, 0) << c.type;
        EXPECT_EQ(get.out, c.printed) << c.type;
    }
}

// Usage and parse errors must exit with 2, print one prefixed message to stderr, write nothing to
// stdout and leave the exported hive byte for byte as before.
TEST_F(RegToolTest, BadInputFailsAndLeavesTheHiveUnchanged)
{
    // Keep exists first, so any failed set that still overwrote it would show in the export.
    ASSERT_EQ(run({ "set", kKey, "Keep", "--type", "dword", "--data", "5" }).code, 0);
    const QString before = exportAll();
    // Export prints a dword as eight hex digits.
    ASSERT_TRUE(before.contains(QStringLiteral("\"Keep\"=dword:00000005"))) << before.toStdString();

    // Covers no arguments, an unknown command, a missing value name, 4294967296 (one past the
    // dword maximum), a negative or trailing-junk number, 18446744073709551616 (one past the qword
    // maximum), odd-length or non-hex binary, an empty multi_sz item, missing or duplicate data,
    // an unknown type or option, a dangling --type, an unknown root, an empty path segment,
    // deleting a bare root and an extra list argument.
    const QList<QStringList> cases {
        {},
        { "frobnicate" },
        { "get", kKey },
        { "set", kKey, "Keep", "--type", "dword", "--data", "4294967296" },
        { "set", kKey, "Keep", "--type", "dword", "--data", "-1" },
        { "set", kKey, "Keep", "--type", "dword", "--data", "12abc" },
        { "set", kKey, "Keep", "--type", "qword", "--data", "18446744073709551616" },
        { "set", kKey, "Keep", "--type", "binary", "--data", "abc" },
        { "set", kKey, "Keep", "--type", "binary", "--data", "zz" },
        { "set", kKey, "Keep", "--type", "multi_sz", "--data", "a", "--data", "" },
        { "set", kKey, "Keep", "--type", "dword" },
        { "set", kKey, "Keep", "--type", "sz", "--data", "a", "--data", "b" },
        { "set", kKey, "Keep", "--type", "float", "--data", "1" },
        { "set", kKey, "Keep", "--data", "1" },
        { "set", kKey, "Keep", "--type", "dword", "--data", "1", "--color", "red" },
        { "set", kKey, "Keep", "--type" },
        { "set", "HKXX\\Software", "Keep", "--type", "dword", "--data", "1" },
        { "set", "HKCU\\Software\\\\Twice", "Keep", "--type", "dword", "--data", "1" },
        { "delete", "HKCU" },
        { "list", kKey, "extra" },
    };
    for (const QStringList& args : cases) {
        const Result result = run(args);
        EXPECT_EQ(result.code, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(result.err.startsWith(QStringLiteral("lumiveil-reg: "))) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
        // Comparing the full export after each case also catches partial writes, such as a key
        // created before its value was rejected.
        EXPECT_EQ(exportAll(), before) << args.join(QLatin1Char(' ')).toStdString();
    }
}

// Missing keys or values exit with 1, apart from the 2 used for bad usage, and report exactly one
// line on stderr.
TEST_F(RegToolTest, MissingThingsExitWithOne)
{
    ASSERT_EQ(run({ "set", kKey, "A", "--type", "sz", "--data", "x" }).code, 0);
    const QList<QStringList> cases {
        { "get", kKey, "Missing" },
        { "get", "HKCU\\Software\\Nowhere", "A" },
        { "list", "HKCU\\Software\\Nowhere" },
        { "delete", kKey, "Missing" },
        { "delete", "HKCU\\Software\\Nowhere" },
        { "export", "HKLM\\Software\\Nowhere" },
    };
    for (const QStringList& args : cases) {
        const Result result = run(args);
        EXPECT_EQ(result.code, 1) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << result.err.toStdString();
    }
}

TEST_F(RegToolTest, ListShowsSubKeysThenValues)
{
    // Setting a value below a key that does not yet exist creates the subkey.
    ASSERT_EQ(run({ "set", kKey + "\\Facebook", "CurrentUser", "--type", "sz", "--data", "id1" }).code, 0);
    ASSERT_EQ(run({ "set", kKey, "", "--type", "sz", "--data", "default" }).code, 0);
    ASSERT_EQ(run({ "set", kKey, "DebugMode", "--type", "dword", "--data", "1" }).code, 0);
    ASSERT_EQ(run({ "set", kKey, "M", "--type", "multi_sz", "--data", "a", "--data", "b" }).code, 0);
    // Subkeys come first with a trailing backslash, then values as name, REG_ type and data
    // separated by tabs; the empty name shows as (Default) and multi_sz strings are joined by a
    // literal \0.
    const Result list = run({ "list", kKey });
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.out,
        QStringLiteral("Facebook\\\n(Default)\tREG_SZ\tdefault\nDebugMode\tREG_DWORD\t1\n"
                       "M\tREG_MULTI_SZ\ta\\0b\n"));
}

// Checks the export text: @ for the default value, quotes and backslashes escaped, and expand_sz
// as one byte per character plus a 00 terminator, so %A% becomes 25,41,25,00. Each multi_sz string
// ends in 00 and one more 00 ends the list. The qword is little-endian, so 0x0102030405060708
// becomes 08 down to 01. Sixty 'a' digits make 30 bytes of aa, split as 23 on the first line
// ending in ",\" and 7 on an indented line, and every key block ends with a blank line.
TEST_F(RegToolTest, ExportWritesRegedit4Forms)
{
    ASSERT_EQ(run({ "set", kKey, "", "--type", "sz", "--data", "a \"quoted\" C:\\path" }).code, 0);
    ASSERT_EQ(run({ "set", kKey, "D", "--type", "dword", "--data", "255" }).code, 0);
    ASSERT_EQ(run({ "set", kKey, "E", "--type", "expand_sz", "--data", "%A%" }).code, 0);
    ASSERT_EQ(run({ "set", kKey, "M", "--type", "multi_sz", "--data", "x", "--data", "yz" }).code, 0);
    ASSERT_EQ(run({ "set", kKey, "Q", "--type", "qword", "--data", "0x0102030405060708" }).code, 0);
    ASSERT_EQ(run({ "set", kKey + "\\Sub", "B", "--type", "binary", "--data", QString(60, QLatin1Char('a')) }).code, 0);
    const Result exported = run({ "export", kKey });
    ASSERT_EQ(exported.code, 0);
    EXPECT_EQ(exported.out,
        QStringLiteral("REGEDIT4\n\n"
                       "[HKEY_CURRENT_USER\\Software\\Vantorel\\Lumiveil]\n"
                       "@=\"a \\\"quoted\\\" C:\\\\path\"\n"
                       "\"D\"=dword:000000ff\n"
                       "\"E\"=hex(2):25,41,25,00\n"
                       "\"M\"=hex(7):78,00,79,7a,00,00\n"
                       "\"Q\"=hex(b):08,07,06,05,04,03,02,01\n"
                       "\n"
                       "[HKEY_CURRENT_USER\\Software\\Vantorel\\Lumiveil\\Sub]\n"
                       "\"B\"=hex:aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,aa,\\\n"
                       "  aa,aa,aa,aa,aa,aa,aa\n"
                       "\n"));
}

TEST_F(RegToolTest, DeleteRemovesAValueOrTheWholeTree)
{
    ASSERT_EQ(run({ "set", kKey + "\\Sub", "A", "--type", "sz", "--data", "x" }).code, 0);
    ASSERT_EQ(run({ "set", kKey, "B", "--type", "sz", "--data", "y" }).code, 0);
    // The value name matches without regard to case, so "b" removes B.
    EXPECT_EQ(run({ "delete", kKey, "b" }).code, 0);
    EXPECT_EQ(run({ "get", kKey, "B" }).code, 1);
    // Deleting a key without a value name removes its whole subtree, Sub included, and the key
    // itself, so HKCU\Software lists nothing.
    EXPECT_EQ(run({ "delete", "HKCU\\Software\\Vantorel" }).code, 0);
    EXPECT_EQ(run({ "list", "HKCU\\Software" }).out, QString());
}

// Selfcheck must print exactly one success line and must remove whatever it wrote, so the hive,
// empty after the fixture reset, is still empty.
TEST_F(RegToolTest, SelfCheckPassesAndLeavesNothingBehind)
{
    const Result result = run({ "selfcheck" });
    EXPECT_EQ(result.code, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QStringLiteral("registry self-check passed\n"));
    EXPECT_EQ(run({ "list", "HKCU\\Software" }).out, QString());
}

TEST_F(RegToolTest, SelfCheckReportsAnUnusableHive)
{
    ASSERT_EQ(run({ "set", kKey, "A", "--type", "sz", "--data", "x" }).code, 0);
    // Reset first so selfcheck must open the hive again rather than reuse the state left by the
    // set above.
    RegistryResetForTesting();
    // Deletes the NTUSER.key file that lies in the same directory as the current user's hive file.
    ASSERT_TRUE(
        QFile::remove(QFileInfo(HiveFilePath(CurrentUserSid())).absolutePath() + QStringLiteral("/NTUSER.key")));
    const Result result = run({ "selfcheck" });
    EXPECT_EQ(result.code, 1);
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("lumiveil-reg: registry self-check failed")));
    EXPECT_TRUE(result.out.isEmpty());
}
