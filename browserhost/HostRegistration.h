#pragma once

// "RegServer" and "UnregServer" of the browser host program.

#include "platform/com/HResult.h"

#include <QString>

namespace BrowserHost {

// modulePath: the program's own file (what LocalServer32 names).
Platform::Com::HRESULT RegisterHost(const QString& modulePath);
Platform::Com::HRESULT UnregisterHost(const QString& modulePath);

// The browser-emulation step of registration: with an Internet Explorer newer than 9 on
// record, its major version × 1000 under the program's file name in the emulation key, when
// that key exists. Writes nothing otherwise; never fails.
void RegisterBrowserEmulation(const QString& modulePath);

} // namespace BrowserHost
