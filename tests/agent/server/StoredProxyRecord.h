#pragma once

// Writes a stored proxy credentials record ("ProxyAuth") as the agent would find it: the given
// text as the protected value under Software\Vantorel of the writable current-user root.

#include "common/ProtectedRegKey.h"
#include "common/WriteableHKCU.h"
#include "platform/registry/Registry.h"

#include <QString>

#include <gtest/gtest.h>

namespace ServerTest {

inline void StoreProxyRecord(const QString& text)
{
    const CWriteableHKCU root;
    Platform::HKEY key = nullptr;
    ASSERT_EQ(Platform::RegCreateKeyEx(
                  root.Get(), QStringLiteral("Software\\Vantorel"), 0, Platform::KEY_READ | Platform::KEY_WRITE, &key),
        Platform::ERROR_SUCCESS);
    CProtectedRegKey protectedKey;
    protectedKey.Attach(key);
    ASSERT_TRUE(protectedKey.SetValue(text, QStringLiteral("ProxyAuth")));
}

} // namespace ServerTest
