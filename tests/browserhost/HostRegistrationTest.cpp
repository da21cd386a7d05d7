/*
 * Checks, against the test registry, that the LumiveilQuery host adds and removes its COM class,
 * ProgID, AppID and type library entries when run with /REGSERVER and -unregserver. It also checks
 * that RegisterBrowserEmulation writes a browser emulation value only when the recorded Internet
 * Explorer version and the FeatureControl key allow it. The registry is reset before and after
 * each test. runHost runs the built binary as a separate process, then resets this process's
 * registry state before the test reads back the child's entries.
 */
#include "browserhost/HostRegistration.h"
#include "browserhost/IBrowserHost.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

using Platform::CRegKey;
using Platform::ERROR_SUCCESS;

namespace {

const QString kEmulationKey
    = QStringLiteral("SOFTWARE\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION");

class HostRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }

    // Returns the child's exit code, -1 if it has not finished within 60 seconds, and -2 if it
    // ended abnormally, so a crash never looks like success.
    static int runHost(const QString& argument)
    {
        QProcess process;
        process.start(LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/LumiveilQuery"), { argument });
        if (!process.waitForFinished(60000))
            return -1;
        Platform::RegistryResetForTesting();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
    // Returns the sentinels "<no key>" and "<no value>" instead of failing, so each check compares
    // a single string; an empty name reads the key's default value.
    static QString value(Platform::HKEY root, const QString& path, const QString& name = QString())
    {
        CRegKey key;
        if (key.Open(root, path, Platform::KEY_READ) != ERROR_SUCCESS)
            return QStringLiteral("<no key>");
        QString text;
        if (key.QueryStringValue(name, &text) != ERROR_SUCCESS)
            return QStringLiteral("<no value>");
        return text;
    }
    // True only when both the FeatureControl key opens and a DWORD named LumiveilQuery is read
    // from it; data is set only in the second case.
    static bool emulationValue(Platform::DWORD* data)
    {
        CRegKey key;
        return key.Open(Platform::HKEY_LOCAL_MACHINE, kEmulationKey, Platform::KEY_READ) == ERROR_SUCCESS
            && key.QueryDWORDValue(QStringLiteral("LumiveilQuery"), data) == ERROR_SUCCESS;
    }

    LumiveilTest::TestEnvironment m_env;
};

TEST_F(HostRegistrationTest, RegServerAndUnregServerFromTheCommandLine)
{
    // The switch is accepted with either a slash or a dash and in either case, as the two calls
    // here show.
    ASSERT_EQ(runHost(QStringLiteral("/REGSERVER")), 0);
    const QString exe = LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/LumiveilQuery");
    const QString cls = QStringLiteral("CLSID\\{3DBCD6E9-2148-4D51-91ED-ECB225C47E08}");
    EXPECT_EQ(value(Platform::HKEY_CLASSES_ROOT, cls), QStringLiteral("BrowserHost Class"));
    EXPECT_EQ(value(Platform::HKEY_CLASSES_ROOT, cls + QStringLiteral("\\LocalServer32")), exe);
    EXPECT_EQ(
        value(Platform::HKEY_CLASSES_ROOT, cls + QStringLiteral("\\LocalServer32"), QStringLiteral("ThreadingModel")),
        QStringLiteral("Apartment"));
    EXPECT_EQ(value(Platform::HKEY_CLASSES_ROOT, cls, QStringLiteral("AppID")),
        QStringLiteral("{F4C32DC8-3675-4435-B302-94E85FA4D870}"));
    EXPECT_EQ(value(Platform::HKEY_CLASSES_ROOT, QStringLiteral("VTRSocialPrivacyQuery.BrowserHost\\CurVer")),
        QStringLiteral("VTRSocialPrivacyQuery.BrowserHost.1"));
    EXPECT_EQ(value(Platform::HKEY_CLASSES_ROOT, QStringLiteral("AppID\\{F4C32DC8-3675-4435-B302-94E85FA4D870}")),
        QStringLiteral("VTRSocialPrivacyQuery"));
    EXPECT_EQ(
        value(Platform::HKEY_CLASSES_ROOT, QStringLiteral("AppID\\VTRSocialPrivacyQuery.EXE"), QStringLiteral("AppID")),
        QStringLiteral("{F4C32DC8-3675-4435-B302-94E85FA4D870}"));
    EXPECT_EQ(
        value(Platform::HKEY_CLASSES_ROOT, QStringLiteral("TypeLib\\{607EDD1C-B9EC-4963-B944-D29D45DA6272}\\1.0")),
        QStringLiteral("VTRSocialPrivacyQuery 1.0 Type Library"));
    // No Internet Explorer on record: the emulation step writes nothing, not even its key.
    CRegKey ie;
    EXPECT_NE(ie.Open(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Internet Explorer"),
                  Platform::KEY_READ),
        ERROR_SUCCESS);

    ASSERT_EQ(runHost(QStringLiteral("-unregserver")), 0);
    EXPECT_EQ(value(Platform::HKEY_CLASSES_ROOT, cls), QStringLiteral("<no key>"));
    EXPECT_EQ(value(Platform::HKEY_CLASSES_ROOT, QStringLiteral("VTRSocialPrivacyQuery.BrowserHost")),
        QStringLiteral("<no key>"));
    EXPECT_EQ(value(Platform::HKEY_CLASSES_ROOT, QStringLiteral("AppID\\VTRSocialPrivacyQuery.EXE")),
        QStringLiteral("<no key>"));
    // Unregistering removes only the host's own AppID entries; the shared AppID root key must
    // still open afterwards.
    CRegKey appIdRoot;
    EXPECT_EQ(appIdRoot.Open(Platform::HKEY_CLASSES_ROOT, QStringLiteral("AppID"), Platform::KEY_READ), ERROR_SUCCESS);
}

TEST_F(HostRegistrationTest, BrowserEmulationFollowsTheRecordedVersion)
{
    struct Case {
        const char* svcVersion; // null: value absent
        const char* version;
        bool emulationKey;
        long expected; // -1: nothing written
    };
    // The version is read from svcVersion first, so the first case gives 11000 even though Version
    // says 9. With svcVersion absent, Version 10.0 gives 10000. Version 9, a bare "11", an empty
    // svcVersion (which does not fall back to Version 11.0), a missing FeatureControl key, and no
    // version at all each write nothing.
    const Case cases[] = {
        { "11.0.9600.17420", "9.11.9600.17420", true, 11000 },
        { nullptr, "10.0.9200.16384", true, 10000 },
        { "9.0.8112.16421", nullptr, true, -1 },
        { "11", nullptr, true, -1 },
        { "", "11.0", true, -1 },
        { "11.0.9600.17420", nullptr, false, -1 },
        { nullptr, nullptr, true, -1 },
    };
    for (const Case& c : cases) {
        // Deleting the whole SOFTWARE\Microsoft tree each round keeps one case's keys and values
        // from leaking into the next.
        Platform::RegDeleteTree(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft"));
        CRegKey ie;
        ASSERT_EQ(ie.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Internet Explorer")),
            ERROR_SUCCESS);
        if (c.svcVersion)
            ie.SetStringValue(QStringLiteral("svcVersion"), QString::fromLatin1(c.svcVersion));
        if (c.version)
            ie.SetStringValue(QStringLiteral("Version"), QString::fromLatin1(c.version));
        if (c.emulationKey) {
            CRegKey key;
            ASSERT_EQ(key.Create(Platform::HKEY_LOCAL_MACHINE, kEmulationKey), ERROR_SUCCESS);
        }
        BrowserHost::RegisterBrowserEmulation(QStringLiteral("/opt/lumiveil/LumiveilQuery"));
        Platform::DWORD data = 0;
        const bool written = emulationValue(&data);
        // On failure, the message prints the case's two versions, with "-" for an absent one, to
        // show which row broke.
        if (c.expected < 0) {
            EXPECT_FALSE(written) << (c.svcVersion ? c.svcVersion : "-") << " " << (c.version ? c.version : "-");
        } else {
            EXPECT_TRUE(written);
            EXPECT_EQ(long(data), c.expected);
        }
        // The FeatureControl key exists afterwards exactly when the case created it, so
        // RegisterBrowserEmulation never creates that key itself.
        CRegKey emulation;
        EXPECT_EQ(emulation.Open(Platform::HKEY_LOCAL_MACHINE, kEmulationKey, Platform::KEY_READ) == ERROR_SUCCESS,
            c.emulationKey);
    }
}

} // namespace
