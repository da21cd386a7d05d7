#pragma once

// The current user's registry root that stays writable for a process running with lowered
// rights: Software\AppDataLow of the user's hive. Values shared between the agent and the
// service that such a process must write (Active, UpdateVersion, UpdateURL, ProxyAuth) live
// below it.

#include "platform/registry/Registry.h"

class CWriteableHKCU {
public:
    // Opens (creating when missing) Software\AppDataLow of the current user.
    CWriteableHKCU();
    ~CWriteableHKCU();
    CWriteableHKCU(const CWriteableHKCU&) = delete;
    CWriteableHKCU& operator=(const CWriteableHKCU&) = delete;

    // The writable root, or HKEY_CURRENT_USER when it could not be obtained.
    Platform::HKEY Get() const;

private:
    Platform::HKEY m_key = nullptr;
};
