#pragma once

// The service's entries under the classes root: its application id with the executable's
// entry (both kept on removal, as the registration script marks them), and "LocalService",
// present only while the program is installed as the system service. systemd itself starts,
// stops and restarts the service (its unit comes with the package); these entries tell the
// program how it was registered.

#include "platform/com/HResult.h"

#include <QString>

namespace Service {

inline constexpr char kServiceName[] = "Lumiveil";
inline constexpr char kServiceAppId[] = "{49D06F6A-53D8-44B6-93D0-6A12E1C90343}";

// "RegServer": the application id entries, no "LocalService".
Platform::Com::HRESULT RegisterServiceServer();
// "Service": as RegisterServiceServer, then "LocalService" = the service name.
Platform::Com::HRESULT RegisterAsService();
// "UnregServer": removes "LocalService" (the application id entries stay).
Platform::Com::HRESULT UnregisterServiceServer();
// Whether "LocalService" is set: the program runs as the system service.
bool IsRegisteredAsService();

} // namespace Service
