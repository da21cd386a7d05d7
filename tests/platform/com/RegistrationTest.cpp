/*
 * Checks the registry layout written by the registration functions. It covers the ProgID and
 * version-independent ProgID keys, the CLSID key with its server subkey, AppID, TypeLib and
 * Programmable, and the AppID, type library and interface keys. Each test starts and ends with a
 * reset registry. The helpers read keys back through CRegKey under HKEY_CLASSES_ROOT. Other checks
 * are that registration replaces a stale class key as a whole, that removal deletes only what it
 * wrote, and that a server command line reduces to the executable path.
 */
#include "platform/com/Registration.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace Platform::Com;
using Platform::CRegKey;
using Platform::ERROR_SUCCESS;
using Platform::HKEY_CLASSES_ROOT;

namespace {

class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }

    // A key counts as present when it opens for reading; its values are not looked at.
    static bool exists(const QString& path)
    {
        CRegKey key;
        return key.Open(HKEY_CLASSES_ROOT, path, Platform::KEY_READ) == ERROR_SUCCESS;
    }
    // Returns "<no key>" or "<no value>" instead of an empty string, so a failed check shows which
    // part is missing. An empty name reads the key's default value.
    static QString value(const QString& path, const QString& name = QString())
    {
        CRegKey key;
        if (key.Open(HKEY_CLASSES_ROOT, path, Platform::KEY_READ) != ERROR_SUCCESS)
            return QStringLiteral("<no key>");
        QString text;
        if (key.QueryStringValue(name, &text) != ERROR_SUCCESS)
            return QStringLiteral("<no value>");
        return text;
    }

    LumiveilTest::TestEnvironment m_env;
    const GUID m_clsid = MakeGuid("{3DBCD6E9-2148-4D51-91ED-ECB225C47E08}");
    const GUID m_appId = MakeGuid("{F4C32DC8-3675-4435-B302-94E85FA4D870}");
    const GUID m_libId = MakeGuid("{607EDD1C-B9EC-4963-B944-D29D45DA6272}");

    // A complete local-server registration, so that every kind of key the writer makes appears in
    // one place.
    ClassRegistration localClass() const
    {
        ClassRegistration reg;
        reg.clsid = m_clsid;
        reg.description = QStringLiteral("BrowserHost Class");
        reg.progId = QStringLiteral("VTRSocialPrivacyQuery.BrowserHost.1");
        reg.versionIndependentProgId = QStringLiteral("VTRSocialPrivacyQuery.BrowserHost");
        reg.server = ServerKind::Local;
        reg.modulePath = QStringLiteral("/opt/lumiveil/LumiveilQuery");
        reg.threadingModel = QStringLiteral("Apartment");
        reg.appId = m_appId;
        reg.typeLib = m_libId;
        reg.programmable = true;
        return reg;
    }
};

TEST_F(RegistrationTest, ClassKeysAreWrittenAsTheScriptWritesThem)
{
    ASSERT_EQ(RegisterClassEntries(localClass()), S_OK);
    // The class key path uses the canonical uppercase braced form that StringFromGUID produces.
    const QString cls = QStringLiteral("CLSID\\{3DBCD6E9-2148-4D51-91ED-ECB225C47E08}");
    struct Expect {
        QString path, name, data;
    };
    // Each row gives a key path, a value name (empty for the default value) and the expected text.
    const Expect expected[] = {
        { "VTRSocialPrivacyQuery.BrowserHost.1", "", "BrowserHost Class" },
        { "VTRSocialPrivacyQuery.BrowserHost.1\\CLSID", "", "{3DBCD6E9-2148-4D51-91ED-ECB225C47E08}" },
        { "VTRSocialPrivacyQuery.BrowserHost", "", "BrowserHost Class" },
        { "VTRSocialPrivacyQuery.BrowserHost\\CLSID", "", "{3DBCD6E9-2148-4D51-91ED-ECB225C47E08}" },
        { "VTRSocialPrivacyQuery.BrowserHost\\CurVer", "", "VTRSocialPrivacyQuery.BrowserHost.1" },
        { cls, "", "BrowserHost Class" },
        { cls, "AppID", "{F4C32DC8-3675-4435-B302-94E85FA4D870}" },
        { cls + "\\ProgID", "", "VTRSocialPrivacyQuery.BrowserHost.1" },
        { cls + "\\VersionIndependentProgID", "", "VTRSocialPrivacyQuery.BrowserHost" },
        { cls + "\\LocalServer32", "", "/opt/lumiveil/LumiveilQuery" },
        { cls + "\\LocalServer32", "ThreadingModel", "Apartment" },
        { cls + "\\TypeLib", "", "{607EDD1C-B9EC-4963-B944-D29D45DA6272}" },
    };
    for (const Expect& e : expected)
        EXPECT_EQ(value(e.path, e.name), e.data) << e.path.toStdString() << " / " << e.name.toStdString();
    // Programmable is checked only for its existence, because the key is written without a value.
    EXPECT_TRUE(exists(cls + "\\Programmable"));
    // A Local registration must not leave an in-process server entry behind.
    EXPECT_FALSE(exists(cls + "\\InprocServer32"));

    ClassLookup lookup;
    // LookupClass reads back the server kind and the command line that activation uses.
    ASSERT_EQ(LookupClass(m_clsid, &lookup), S_OK);
    EXPECT_EQ(lookup.server, ServerKind::Local);
    EXPECT_EQ(lookup.command, QStringLiteral("/opt/lumiveil/LumiveilQuery"));
}

TEST_F(RegistrationTest, RegistrationReplacesAStaleClassKeyWhole)
{
    {
        CRegKey stale;
        // This in-process entry is planted first to stand in for an older registration under the
        // same CLSID.
        ASSERT_EQ(stale.Create(HKEY_CLASSES_ROOT,
                      QStringLiteral("CLSID\\{3DBCD6E9-2148-4D51-91ED-ECB225C47E08}\\"
                                     "InprocServer32")),
            ERROR_SUCCESS);
        stale.SetStringValue(QString(), QStringLiteral("/old/lib.so"));
    }
    ASSERT_EQ(RegisterClassEntries(localClass()), S_OK);
    // The old subkey is gone, so the whole class key was rewritten rather than merged, and the
    // lookup cannot find an InProc server any more.
    EXPECT_FALSE(exists(QStringLiteral("CLSID\\{3DBCD6E9-2148-4D51-91ED-ECB225C47E08}\\InprocServer32")));
    ClassLookup lookup;
    ASSERT_EQ(LookupClass(m_clsid, &lookup), S_OK);
    EXPECT_EQ(lookup.server, ServerKind::Local);
}

TEST_F(RegistrationTest, RemovalDeletesWhatWasWrittenButKeepsTheRoots)
{
    {
        // This unrelated class key must survive the removal, to show that unregistering deletes
        // only its own entries.
        CRegKey other;
        ASSERT_EQ(other.Create(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{00000000-0000-0000-0000-000000000001}")),
            ERROR_SUCCESS);
    }
    const AppIdRegistration app { m_appId, QStringLiteral("VTRSocialPrivacyQuery"),
        QStringLiteral("VTRSocialPrivacyQuery.EXE") };
    TypeLibRegistration lib;
    lib.libId = m_libId;
    // 0x409 is passed as the LCID of the type library entry.
    lib.lcid = 0x409;
    lib.helpText = QStringLiteral("VTRSocialPrivacyQuery 1.0 Type Library");
    lib.path = QStringLiteral("/opt/lumiveil/LumiveilQuery");
    lib.interfaces = { { MakeGuid("{C10152FE-6CC4-445E-8365-34EC27D777BF}"), QStringLiteral("IBrowserHost") } };

    ASSERT_EQ(RegisterAppId(app), S_OK);
    ASSERT_EQ(RegisterClassEntries(localClass()), S_OK);
    ASSERT_EQ(RegisterTypeLibEntries(lib), S_OK);
    // The AppID key's default value holds the name, and the executable-name key points back to the
    // AppID.
    EXPECT_EQ(value("AppID\\{F4C32DC8-3675-4435-B302-94E85FA4D870}"), "VTRSocialPrivacyQuery");
    EXPECT_EQ(value("AppID\\VTRSocialPrivacyQuery.EXE", "AppID"), "{F4C32DC8-3675-4435-B302-94E85FA4D870}");
    EXPECT_EQ(value("TypeLib\\{607EDD1C-B9EC-4963-B944-D29D45DA6272}\\1.0"), "VTRSocialPrivacyQuery 1.0 Type Library");
    EXPECT_EQ(value("Interface\\{C10152FE-6CC4-445E-8365-34EC27D777BF}"), "IBrowserHost");

    // Removal runs in the reverse order of registration.
    ASSERT_EQ(UnregisterTypeLibEntries(lib), S_OK);
    ASSERT_EQ(UnregisterClassEntries(localClass()), S_OK);
    ASSERT_EQ(UnregisterAppId(app), S_OK);
    for (const char* gone : { "VTRSocialPrivacyQuery.BrowserHost.1", "VTRSocialPrivacyQuery.BrowserHost",
             "CLSID\\{3DBCD6E9-2148-4D51-91ED-ECB225C47E08}", "AppID\\{F4C32DC8-3675-4435-B302-94E85FA4D870}",
             "AppID\\VTRSocialPrivacyQuery.EXE", "TypeLib\\{607EDD1C-B9EC-4963-B944-D29D45DA6272}",
             "Interface\\{C10152FE-6CC4-445E-8365-34EC27D777BF}" })
        EXPECT_FALSE(exists(QString::fromLatin1(gone))) << gone;
    // The shared root keys and other classes stay in place even after every entry that was written
    // has been deleted.
    EXPECT_TRUE(exists("CLSID"));
    EXPECT_TRUE(exists("CLSID\\{00000000-0000-0000-0000-000000000001}"));
    EXPECT_TRUE(exists("AppID"));
    ClassLookup lookup;
    // After removal, lookup reports the class as not registered, the same result activation gives
    // for an unknown class.
    EXPECT_EQ(LookupClass(m_clsid, &lookup), REGDB_E_CLASSNOTREG);
    // Removing again finds nothing to remove and still succeeds.
    EXPECT_EQ(UnregisterClassEntries(localClass()), S_OK);
}

TEST(ServerExecutablePath, CommandForms)
{
    struct Case {
        const char* command;
        const char* path;
    };
    // Leading spaces and quotes are dropped. An unquoted path ends at the first space, while a
    // quoted path may contain spaces. Arguments such as -Embedding are cut off.
    const Case cases[] = {
        { "/opt/lv/LumiveilQuery", "/opt/lv/LumiveilQuery" },
        { "  \"/opt/my dir/LumiveilQuery\" -Embedding", "/opt/my dir/LumiveilQuery" },
        { "/opt/lv/LumiveilQuery -Embedding", "/opt/lv/LumiveilQuery" },
        { "\"/opt/lv/LumiveilQuery\"", "/opt/lv/LumiveilQuery" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServerExecutablePath(QString::fromLatin1(c.command)), QString::fromLatin1(c.path)) << c.command;
}

} // namespace
