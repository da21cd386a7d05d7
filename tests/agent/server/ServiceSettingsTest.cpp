// The service settings: each value from HKLM Software\Vantorel\Lumiveil\Service when it is
// usable, its built-in default otherwise.

#include "agent/server/ServiceSettings.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class ServiceSettingsTest : public ::testing::Test {
protected:
    // Resetting before each case leaves the registry empty, which the defaults case depends on;
    // resetting after keeps one case's values out of the next.
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }

    // Writes one string value under the service key. An ASSERT here ends only this helper, so a
    // failed write shows up as a failure but the calling test goes on running.
    static void Set(const char* name, const QString& value)
    {
        Platform::CRegKey key;
        ASSERT_EQ(key.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Service")),
            Platform::ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue(QString::fromLatin1(name), value), Platform::ERROR_SUCCESS);
    }

    LumiveilTest::TestEnvironment m_env;
};

// With no values stored, every field comes back as its built-in default. Key and IV are compared
// as uppercase hex, so the check does not depend on the case `toHex` produces. The key is 64 hex
// digits (32 bytes) and the IV 16 digits (8 bytes).
TEST_F(ServiceSettingsTest, WithoutValuesTheBuiltInOnesApply)
{
    const CServiceSettings settings = LoadServiceSettings();
    EXPECT_EQ(settings.endpoint, QStringLiteral("http://ws.vantorel.com/lumiveil/Service.asmx"));
    EXPECT_EQ(settings.serviceNamespace, QStringLiteral("http://ws.vantorel.com/lumiveil/"));
    EXPECT_EQ(settings.setupEndpoint, QStringLiteral("http://ws.vantorel.com/setup/Setup.asmx"));
    EXPECT_EQ(settings.defaultHost, QStringLiteral("ws.vantorel.com"));
    EXPECT_EQ(settings.bodyKey.toHex().toUpper(),
        QByteArray("CDB1442CBB8A18BB4728FA813C27EFFF093C88AF735F0FB9F3A5850204EB1E8A"));
    EXPECT_EQ(settings.bodyIv.toHex().toUpper(), QByteArray("79CE3ACB4DC71402"));
    // The database key is compared as raw bytes rather than as hex, so it is held as text, not
    // decoded.
    EXPECT_EQ(settings.databaseKey, QByteArray("3E0FA91C47D2B86E5A3C90F17BD24E65"));
}

// Each stored value replaces its default.
TEST_F(ServiceSettingsTest, UsableValuesReplaceTheDefaults)
{
    Set("Endpoint", QStringLiteral("https://svc.example/x.asmx"));
    Set("Namespace", QStringLiteral("urn:ns/"));
    Set("SetupEndpoint", QStringLiteral("http://setup.example/S.asmx"));
    // The spaces around the host are dropped on load, so the expected value is "svc.example".
    Set("DefaultHost", QStringLiteral(" svc.example "));
    // Key hex in mixed case is accepted. It is decoded to bytes, so it reads back through `toHex`
    // as all lowercase.
    Set("BodyKey", QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF"));
    Set("BodyIV", QStringLiteral("0102030405060708"));
    // Any text, spaces included, is kept as-is for the database key, unlike the hex-checked body
    // key and IV.
    Set("DatabaseKey", QStringLiteral("another key"));
    const CServiceSettings settings = LoadServiceSettings();
    EXPECT_EQ(settings.endpoint, QStringLiteral("https://svc.example/x.asmx"));
    EXPECT_EQ(settings.serviceNamespace, QStringLiteral("urn:ns/"));
    EXPECT_EQ(settings.setupEndpoint, QStringLiteral("http://setup.example/S.asmx"));
    EXPECT_EQ(settings.defaultHost, QStringLiteral("svc.example"));
    EXPECT_EQ(settings.bodyKey.toHex(), QByteArray("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"));
    EXPECT_EQ(settings.bodyIv.toHex(), QByteArray("0102030405060708"));
    EXPECT_EQ(settings.databaseKey, QByteArray("another key"));
}

// A key or IV of the wrong length, with a non-hex digit, or left empty is ignored in favour of the
// default. Each case writes both values and expects both fields to fall back.
TEST_F(ServiceSettingsTest, MalformedKeysFallBackToTheDefaults)
{
    const CServiceSettings defaults = DefaultServiceSettings();
    struct Case {
        const char* key;
        const char* iv;
        const char* why;
    };
    // The "too long" case adds one byte to each value (66 and 18 digits). The "too short" case
    // uses 8 digits for each. The "not hex" case changes only the first character.
    const Case cases[] = {
        { "00112233", "01020304", "too short" },
        { "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff00", "010203040506070800", "too long" },
        { "g0112233445566778899aabbccddeeff00112233445566778899aabbccddeeff", "z102030405060708", "not hex" },
        { "", "", "empty" },
    };
    for (const Case& c : cases) {
        // Labels any failure in this iteration with the case's reason.
        SCOPED_TRACE(c.why);
        // The registry is not reset inside the loop. Each iteration overwrites both values, so
        // cases do not pile up.
        Set("BodyKey", QString::fromLatin1(c.key));
        Set("BodyIV", QString::fromLatin1(c.iv));
        const CServiceSettings settings = LoadServiceSettings();
        EXPECT_EQ(settings.bodyKey, defaults.bodyKey);
        EXPECT_EQ(settings.bodyIv, defaults.bodyIv);
    }
}

} // namespace
