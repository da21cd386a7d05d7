// The library's registration writes exactly its keys under the classes root and removes them
// again, leaving the parent keys.

#include "agent/app/AgentIds.h"
#include "agent/app/AgentModule.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// Identifiers and a library path handed to registration and compared as plain text against what
// lands in the registry.
const QString kClsid = QStringLiteral("{40EE5CD2-A490-41CE-A3FE-CA3A96830083}");
const QString kAppId = QStringLiteral("{519F2912-0C82-4DC6-8358-3DB0DE1C4FF8}");
const QString kLibId = QStringLiteral("{DF9E23DB-4C5A-4CE8-94D4-1BE4D2003177}");
const QString kPath = QStringLiteral("/opt/lumiveil/Lumiveil.so");

// Opens the key read-only under the classes root; any failure counts as the key not existing.
bool KeyExists(const QString& path)
{
    CRegKey key;
    return key.Open(HKEY_CLASSES_ROOT, path, KEY_READ) == ERROR_SUCCESS;
}

// An empty name reads the key's default value. A missing key or value returns marker text, so one
// EXPECT_EQ tells the two cases apart.
QString Value(const QString& path, const QString& name = QString())
{
    CRegKey key;
    if (key.Open(HKEY_CLASSES_ROOT, path, KEY_READ) != ERROR_SUCCESS)
        return QStringLiteral("<no key>");
    QString value;
    if (key.QueryStringValue(name, &value) != ERROR_SUCCESS)
        return QStringLiteral("<no value>");
    return value;
}

class RegistrationTest : public ::testing::Test {
protected:
    // Each test starts with an empty registry.
    void SetUp() override { RegistryResetForTesting(); }
    // TearDown clears the database reset callback so it cannot reach a finished test's locals,
    // then resets the registry.
    void TearDown() override
    {
        CFacebookModule::SetLocalDatabaseReset({});
        RegistryResetForTesting();
    }
    LumiveilTest::TestEnvironment m_env;
};

TEST_F(RegistrationTest, WritesTheKeysAndRemovesThem)
{
    // Counts the calls so the test proves registration runs the database reset exactly once.
    int resets = 0;
    CFacebookModule::SetLocalDatabaseReset([&] {
        ++resets;
        return Com::S_OK;
    });
    ASSERT_EQ(CFacebookModule::RegisterServer(kPath), Com::S_OK);
    EXPECT_EQ(resets, 1);

    // Every key and value registration must write; an empty name stands for the key's default
    // value.
    const struct {
        QString key;
        QString name;
        QString value;
    } expected[] = {
        { "AppID\\" + kAppId, {}, "VTRSocialPrivacy" },
        { "AppID\\VTRSocialPrivacy.DLL", "AppID", kAppId },
        { "VTRSocialPrivacy.SocialPrivacyApp.1", {}, "SocialPrivacyApp Class" },
        { "VTRSocialPrivacy.SocialPrivacyApp.1\\CLSID", {}, kClsid },
        { "VTRSocialPrivacy.SocialPrivacyApp", {}, "SocialPrivacyApp Class" },
        { "VTRSocialPrivacy.SocialPrivacyApp\\CLSID", {}, kClsid },
        { "VTRSocialPrivacy.SocialPrivacyApp\\CurVer", {}, "VTRSocialPrivacy.SocialPrivacyApp.1" },
        { "CLSID\\" + kClsid, {}, "SocialPrivacyApp Class" },
        { "CLSID\\" + kClsid, "AppID", kAppId },
        { "CLSID\\" + kClsid + "\\ProgID", {}, "VTRSocialPrivacy.SocialPrivacyApp.1" },
        { "CLSID\\" + kClsid + "\\VersionIndependentProgID", {}, "VTRSocialPrivacy.SocialPrivacyApp" },
        { "CLSID\\" + kClsid + "\\InprocServer32", {}, kPath },
        { "CLSID\\" + kClsid + "\\InprocServer32", "ThreadingModel", "Apartment" },
        { "CLSID\\" + kClsid + "\\TypeLib", {}, kLibId },
    };
    for (const auto& e : expected)
        EXPECT_EQ(Value(e.key, e.name), e.value) << e.key.toStdString() << " " << e.name.toStdString();
    // These keys have no value checked, they only have to exist.
    EXPECT_TRUE(KeyExists("CLSID\\" + kClsid + "\\Programmable"));
    EXPECT_TRUE(KeyExists("TypeLib\\" + kLibId));

    // Registering again replaces the class key whole: nothing stale survives below it.
    {
        // The inner scope closes this handle before the second registration.
        CRegKey stale;
        ASSERT_EQ(stale.Create(HKEY_CLASSES_ROOT, "CLSID\\" + kClsid + "\\Stale"), ERROR_SUCCESS);
    }
    ASSERT_EQ(CFacebookModule::RegisterServer(kPath), Com::S_OK);
    EXPECT_FALSE(KeyExists("CLSID\\" + kClsid + "\\Stale"));

    // Unregistering removes every key listed above and the type library key, but leaves the shared
    // CLSID and AppID parent keys.
    ASSERT_EQ(CFacebookModule::UnregisterServer(kPath), Com::S_OK);
    // Value with no name returns <no key> only when the key itself is gone.
    for (const auto& e : expected)
        EXPECT_EQ(Value(e.key), QStringLiteral("<no key>")) << e.key.toStdString();
    EXPECT_FALSE(KeyExists("TypeLib\\" + kLibId));
    EXPECT_TRUE(KeyExists(QStringLiteral("CLSID")));
    EXPECT_TRUE(KeyExists(QStringLiteral("AppID")));
}

// The error code returned by a failing database reset becomes RegisterServer's own result,
// unchanged.
TEST_F(RegistrationTest, FailedDatabaseResetIsTheResult)
{
    CFacebookModule::SetLocalDatabaseReset([] { return Com::E_ACCESSDENIED; });
    EXPECT_EQ(CFacebookModule::RegisterServer(kPath), Com::E_ACCESSDENIED);
}

TEST_F(RegistrationTest, ClassObjectOnlyForTheAgentsClass)
{
    // Starts non-null so the test can see the out pointer cleared on failure.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CFacebookModule::GetClassObject(Com::GUID_NULL, Com::IID_IClassFactory, &object),
        Com::CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    Com::ComPtr<Com::IClassFactory> factory;
    ASSERT_EQ(
        CFacebookModule::GetClassObject(App::CLSID_SocialPrivacyApp, Com::IID_IClassFactory, factory.ReceiveVoid()),
        Com::S_OK);
    // A second request must hand back the same factory pointer.
    Com::ComPtr<Com::IClassFactory> again;
    ASSERT_EQ(CFacebookModule::GetClassObject(App::CLSID_SocialPrivacyApp, Com::IID_IClassFactory, again.ReceiveVoid()),
        Com::S_OK);
    EXPECT_EQ(factory.Get(), again.Get()) << "the factory is made once and cached";
    // CanUnloadNow is expected to return S_OK even while both ComPtrs still hold the factory.
    EXPECT_EQ(CFacebookModule::CanUnloadNow(), Com::S_OK);
}

} // namespace
