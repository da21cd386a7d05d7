// The profile the keeper starts Chromium on has Chromium's own password saving and form filling
// off: the launcher writes them into the profile's preferences before every start, keeping what
// else Chromium stored there.

#include "browserhost/ChromiumLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace BrowserHost;

namespace {

const char* const kChromium = "/usr/bin/chromium";

// The preferences Chromium 156 reads for saving, signing in with and checking passwords, and
// for filling addresses and cards.
const char* const kOffPreferences[] = {
    "credentials_enable_service",
    "credentials_enable_autosignin",
    "profile.password_manager_leak_detection",
    "autofill.profile_enabled",
    "autofill.credit_card_enabled",
};

QJsonObject ReadPreferences(const QString& profile)
{
    QFile file(profile + QStringLiteral("/Default/Preferences"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The value at a dotted path, undefined when any step is missing.
QJsonValue Preference(const QJsonObject& root, const QString& dottedPath)
{
    const QStringList steps = dottedPath.split(QLatin1Char('.'));
    QJsonObject node = root;
    for (qsizetype i = 0; i + 1 < steps.size(); ++i)
        node = node.value(steps[i]).toObject();
    return node.value(steps.last());
}

void ExpectPasswordSavingOff(const QJsonObject& preferences)
{
    for (const char* name : kOffPreferences) {
        SCOPED_TRACE(name);
        const QJsonValue value = Preference(preferences, QLatin1String(name));
        EXPECT_TRUE(value.isBool());
        EXPECT_FALSE(value.toBool(true));
    }
}

// Launches a stand-in for Chromium the way the keeper launches the browser, and reaps it.
bool LaunchStandIn(const QString& profile, QString* error)
{
    ChromiumOptions options;
    options.program = QStringLiteral("/bin/true");
    options.profileFolder = profile;
    ChromiumProcess process;
    if (!LaunchChromium(options, &process, error))
        return false;
    ::close(process.commandFd);
    ::close(process.replyFd);
    ::waitpid(process.pid, nullptr, 0);
    return true;
}

TEST(BrowserHostChromiumProfile, LaunchTurnsPasswordSavingAndAutofillOffInANewProfile)
{
    QTemporaryDir profile;
    ASSERT_TRUE(profile.isValid());
    QString error;
    ASSERT_TRUE(LaunchStandIn(profile.path(), &error)) << error.toStdString();
    ExpectPasswordSavingOff(ReadPreferences(profile.path()));
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(profile.path() + QStringLiteral("/Default/Preferences")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(BrowserHostChromiumProfile, LaunchTurnsThemOffAgainAndKeepsTheProfilesOtherPreferences)
{
    QTemporaryDir profile;
    ASSERT_TRUE(profile.isValid());
    ASSERT_TRUE(QDir().mkpath(profile.filePath(QStringLiteral("Default"))));
    // As a person who used the profile in a desktop Chromium might have left it.
    QFile file(profile.filePath(QStringLiteral("Default/Preferences")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"credentials_enable_service":true,"browser":{"has_seen_welcome_page":true},)"
               R"("autofill":{"profile_enabled":true,"last_version_deduped":156}})");
    file.close();

    QString error;
    ASSERT_TRUE(LaunchStandIn(profile.path(), &error)) << error.toStdString();
    const QJsonObject preferences = ReadPreferences(profile.path());
    ExpectPasswordSavingOff(preferences);
    EXPECT_TRUE(Preference(preferences, QStringLiteral("browser.has_seen_welcome_page")).toBool());
    EXPECT_EQ(Preference(preferences, QStringLiteral("autofill.last_version_deduped")).toInt(), 156);
}

// Chromium itself takes the file: after a run on the profile, the preferences it wrote back
// still have saving and filling off.
TEST(BrowserHostChromiumProfile, ChromiumKeepsThemOffAfterItsOwnRun)
{
    if (!QFileInfo::exists(QString::fromLatin1(kChromium)))
        GTEST_SKIP() << "no Chromium at " << kChromium;
    QTemporaryDir profile;
    ASSERT_TRUE(profile.isValid());
    ASSERT_TRUE(WriteProfilePreferences(profile.path()));

    QStringList args { "--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile.path(), "--dump-dom",
        "about:blank" };
    if (::geteuid() == 0)
        args.prepend("--no-sandbox");
    QProcess chromium;
    chromium.start(QString::fromLatin1(kChromium), args);
    ASSERT_TRUE(chromium.waitForFinished(90000));
    const QJsonObject preferences = ReadPreferences(profile.path());
    ASSERT_FALSE(preferences.isEmpty());
    ASSERT_TRUE(preferences.contains(QStringLiteral("extensions"))) << "Chromium wrote its own preferences back";
    ExpectPasswordSavingOff(preferences);
}

} // namespace
