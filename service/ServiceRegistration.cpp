/*
 * Writes and reads the service's registry entries under the classes root through the platform's
 * registry wrappers: the application id registration and its "LocalService" value. Registry status
 * codes are turned into HRESULTs, so every public call reports failures in the same form.
 */
#include "service/ServiceRegistration.h"

#include "platform/com/Registration.h"
#include "platform/registry/Registry.h"

namespace Service {

namespace {

using Platform::Com::HRESULT;

QString AppIdKey()
{
    return QStringLiteral("AppID\\") + QLatin1String(kServiceAppId);
}

HRESULT FromStatus(Platform::LSTATUS status)
{
    // Success maps to S_OK, and any other status is wrapped by HResultFromWin32.
    return status == Platform::ERROR_SUCCESS ? Platform::Com::S_OK : Platform::Com::HResultFromWin32(status);
}

HRESULT RemoveLocalService()
{
    Platform::CRegKey key;
    if (key.Open(Platform::HKEY_CLASSES_ROOT, AppIdKey(), Platform::KEY_READ | Platform::KEY_WRITE)
        != Platform::ERROR_SUCCESS)
        return Platform::Com::S_OK;
    const Platform::LSTATUS status = key.DeleteValue(QStringLiteral("LocalService"));
    return status == Platform::ERROR_FILE_NOT_FOUND ? Platform::Com::S_OK : FromStatus(status);
}

} // namespace

HRESULT RegisterServiceServer()
{
    Platform::Com::AppIdRegistration registration;
    registration.appId = Platform::Com::MakeGuid(kServiceAppId);
    registration.description = QStringLiteral("VTRSocialPrivacyService");
    registration.exeName = QStringLiteral("VTRSocialPrivacyService.EXE");
    const HRESULT hr = Platform::Com::RegisterAppId(registration);
    // The value is removed after the application id is registered, so "-RegServer" also undoes an
    // earlier "-Service".
    return Platform::Com::FAILED(hr) ? hr : RemoveLocalService();
}

HRESULT RegisterAsService()
{
    const HRESULT hr = RegisterServiceServer();
    if (Platform::Com::FAILED(hr))
        return hr;
    Platform::CRegKey key;
    const Platform::LSTATUS status
        = key.Open(Platform::HKEY_CLASSES_ROOT, AppIdKey(), Platform::KEY_READ | Platform::KEY_WRITE);
    if (status != Platform::ERROR_SUCCESS)
        return FromStatus(status);
    return FromStatus(key.SetStringValue(QStringLiteral("LocalService"), QLatin1String(kServiceName)));
}

HRESULT UnregisterServiceServer()
{
    return RemoveLocalService();
}

bool IsRegisteredAsService()
{
    Platform::CRegKey key;
    QString value;
    // An empty "LocalService" value counts as not registered.
    return key.Open(Platform::HKEY_CLASSES_ROOT, AppIdKey(), Platform::KEY_READ) == Platform::ERROR_SUCCESS
        && key.QueryStringValue(QStringLiteral("LocalService"), &value) == Platform::ERROR_SUCCESS && !value.isEmpty();
}

} // namespace Service
