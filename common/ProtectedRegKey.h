#pragma once

// Registry key whose values are encrypted with the user key, uncompressed: the 2n + 2
// encrypted bytes of the text and its terminator (proxy credentials, check-in record).
// With the encrypt flag cleared it reads and writes plain REG_SZ values.

#include "platform/registry/Registry.h"

#include <QString>

class CGlobalCryptKey;

class CProtectedRegKey {
public:
    // Uses the process-wide user key and makes sure it has been derived.
    CProtectedRegKey();
    explicit CProtectedRegKey(CGlobalCryptKey& key);
    // Closes the handle it holds.
    virtual ~CProtectedRegKey();
    CProtectedRegKey(const CProtectedRegKey&) = delete;
    CProtectedRegKey& operator=(const CProtectedRegKey&) = delete;

    // Takes over an open key handle (the previous one is closed).
    void Attach(Platform::HKEY key);
    Platform::HKEY Detach();

    // Writes text (at most 65,535 characters).
    bool SetValue(const QString& text, const QString& name);
    // Reads into buffer of capacity UTF-16 characters including the terminator. On failure
    // of an encrypted read the buffer is zeroed. The text is secret: never log it.
    bool QueryValue(char16_t* buffer, const QString& name, Platform::DWORD capacity);
    // The same into a string, reading at most capacity characters including the terminator.
    bool QueryValue(QString* text, const QString& name, Platform::DWORD capacity);

    Platform::HKEY m_hKey = nullptr;
    bool m_encrypt = true;

private:
    CGlobalCryptKey& m_key;
};
