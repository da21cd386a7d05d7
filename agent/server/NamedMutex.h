#pragma once

// Locks shared by all processes of the user, named by text, in the manner of Win32 named
// mutexes: a lock file "<runtime folder>/<name>.lock" held with flock(). The kernel releases
// it when the holder's process ends, however it ends.
//
// Unlike a Win32 mutex the lock is not recursive: a second lock of the same name taken in the
// same thread waits for (or, without wait, fails against) the first one.

#include <QString>

// Holds the named lock from construction (waiting as long as it takes) until destruction.
class CNamedMutexLock {
public:
    explicit CNamedMutexLock(const QString& name);
    virtual ~CNamedMutexLock();
    CNamedMutexLock(const CNamedMutexLock&) = delete;
    CNamedMutexLock& operator=(const CNamedMutexLock&) = delete;

    // False when the lock could not be obtained (no lock file, or held elsewhere for a
    // lock that does not wait); callers then skip their work.
    bool IsLocked() const;
    // Gives the lock up before destruction.
    void Release();

protected:
    CNamedMutexLock(const QString& name, bool wait);

private:
    int m_fd = -1;
};

// The same lock taken with a zero wait: when another holder has it, the lock is empty.
class CNoWaitNamedMutexLock : public CNamedMutexLock {
public:
    explicit CNoWaitNamedMutexLock(const QString& name);
};

// The lock file of a name (exposed for tests and for diagnostics).
QString NamedMutexPath(const QString& name);
