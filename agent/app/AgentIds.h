#pragma once

// The agent's fixed identities: the host program and the registry depend on them.

#include "platform/com/Guid.h"

#include <QString>

namespace App {

inline const Platform::Com::GUID LIBID_VTRSocialPrivacyLib
    = Platform::Com::MakeGuid("{DF9E23DB-4C5A-4CE8-94D4-1BE4D2003177}");
inline const Platform::Com::CLSID CLSID_SocialPrivacyApp
    = Platform::Com::MakeGuid("{40EE5CD2-A490-41CE-A3FE-CA3A96830083}");
inline const Platform::Com::IID IID_IVTRSocialPrivacyApp
    = Platform::Com::MakeGuid("{F5A4F5FA-BA8A-469F-9486-8DB3D65A8DB9}");
inline const Platform::Com::IID DIID__IVTRSocialPrivacyAppEvents
    = Platform::Com::MakeGuid("{603EFD1D-4B28-429C-9B5B-B08D8ADF58EA}");
inline const Platform::Com::GUID APPID_VTRSocialPrivacy
    = Platform::Com::MakeGuid("{519F2912-0C82-4DC6-8358-3DB0DE1C4FF8}");

inline QString ProgId()
{
    return QStringLiteral("VTRSocialPrivacy.SocialPrivacyApp.1");
}
inline QString VersionIndependentProgId()
{
    return QStringLiteral("VTRSocialPrivacy.SocialPrivacyApp");
}
inline QString ClassDescription()
{
    return QStringLiteral("SocialPrivacyApp Class");
}
// Sent with the web-service requests.
inline QString ProductIdentifier()
{
    return QStringLiteral("{20D98161-45C9-4921-B71E-C66018C73033}");
}

// The type library's version, locale and help string.
inline constexpr int kTypeLibMajor = 1;
inline constexpr int kTypeLibMinor = 0;
inline constexpr unsigned kTypeLibLcid = 0x0409;

} // namespace App
