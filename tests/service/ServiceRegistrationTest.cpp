/*
 * Checks the service's COM registration switches against a test environment's registry.
 * Registering as a service twice succeeds and writes the AppID entries with a "LocalService"
 * value. Plain server registration drops that value. Unregistering twice succeeds, removes
 * "LocalService" and keeps both AppID entries.
 */
#include "service/ServiceRegistration.h"

#include "tests/support/TestEnvironment.h"

#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

namespace {

using Platform::CRegKey;

QString AppIdValue(const QString& key, const QString& name)
{
    CRegKey open;
    QString value;
    if (open.Open(Platform::HKEY_CLASSES_ROOT, key, Platform::KEY_READ) != Platform::ERROR_SUCCESS
        || open.QueryStringValue(name, &value) != Platform::ERROR_SUCCESS)
        return QStringLiteral("<none>");
    return value;
}

TEST(ServiceRegistration, TheSwitchesSetAndRemoveLocalServiceAndKeepTheApplicationId)
{
    LumiveilTest::TestEnvironment environment;
    const QString appIdKey = QStringLiteral("AppID\\") + QLatin1String(Service::kServiceAppId);
    const QString exeKey = QStringLiteral("AppID\\VTRSocialPrivacyService.EXE");

    // Called twice to show that re-registering over an existing registration still returns S_OK.
    EXPECT_EQ(Service::RegisterAsService(), Platform::Com::S_OK);
    EXPECT_EQ(Service::RegisterAsService(), Platform::Com::S_OK);
    EXPECT_TRUE(Service::IsRegisteredAsService());
    EXPECT_EQ(AppIdValue(appIdKey, QString()), QStringLiteral("VTRSocialPrivacyService"));
    EXPECT_EQ(AppIdValue(appIdKey, QStringLiteral("LocalService")), QStringLiteral("Lumiveil"));
    EXPECT_EQ(AppIdValue(exeKey, QStringLiteral("AppID")), QLatin1String(Service::kServiceAppId));

    // A plain local server: no "LocalService".
    EXPECT_EQ(Service::RegisterServiceServer(), Platform::Com::S_OK);
    // Registering as a plain server removes "LocalService" even after a service registration.
    EXPECT_FALSE(Service::IsRegisteredAsService());
    // Registered as a service again so the unregister below has a "LocalService" value to remove.
    EXPECT_EQ(Service::RegisterAsService(), Platform::Com::S_OK);

    // Unregistered: "LocalService" goes, the application id stays (twice is no error).
    EXPECT_EQ(Service::UnregisterServiceServer(), Platform::Com::S_OK);
    EXPECT_EQ(Service::UnregisterServiceServer(), Platform::Com::S_OK);
    EXPECT_FALSE(Service::IsRegisteredAsService());
    EXPECT_EQ(AppIdValue(appIdKey, QString()), QStringLiteral("VTRSocialPrivacyService"));
    EXPECT_EQ(AppIdValue(exeKey, QStringLiteral("AppID")), QLatin1String(Service::kServiceAppId));
}

} // namespace
