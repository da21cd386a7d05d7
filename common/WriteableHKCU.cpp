/*
 * Holds the current user's Software\AppDataLow key open for the object's lifetime, and hands out
 * the hive root instead when opening failed.
 */
#include "common/WriteableHKCU.h"

using namespace Platform;

CWriteableHKCU::CWriteableHKCU()
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\AppDataLow"), 0, KEY_READ | KEY_WRITE, &key)
        == ERROR_SUCCESS)
        m_key = key;
}

CWriteableHKCU::~CWriteableHKCU()
{
    if (m_key)
        RegCloseKey(m_key);
}

HKEY CWriteableHKCU::Get() const
{
    return m_key ? m_key : HKEY_CURRENT_USER;
}
