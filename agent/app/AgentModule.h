#pragma once

// The library's COM module: its class-object table, its lock count and its registration.
// The exported entry points (LibraryMain.cpp) are one line each over this.

#include "platform/com/ClassFactory.h"

#include <QString>

#include <functional>

class CFacebookModule {
public:
    static Platform::Com::HRESULT GetClassObject(
        Platform::Com::REFCLSID clsid, Platform::Com::REFIID iid, void** object);
    // S_OK when no object and no lock is alive, else S_FALSE.
    static Platform::Com::HRESULT CanUnloadNow();

    // Writes the AppID, class and type-library entries for the library at modulePath; when
    // all succeeded, resets the local database. The first failing step's error is returned.
    static Platform::Com::HRESULT RegisterServer(const QString& modulePath);
    // Removes the class, the type library and the AppID entries (in that order), leaving the
    // parent keys.
    static Platform::Com::HRESULT UnregisterServer(const QString& modulePath);

    // The local database reset of a registration (delete "<product>.db3" and create it from
    // its template). The server part supplies it; unset, registration skips the step.
    static void SetLocalDatabaseReset(std::function<Platform::Com::HRESULT()> reset);
};
