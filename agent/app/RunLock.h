#pragma once

// One run at a time per user, across processes: the agent of the desktop program and every
// lumiveilctl share the browser profile and the sites' sessions, so two runs at once would log
// each other out and write each other's settings.
//
// The lock is an advisory lock (flock) on a file in the user's private runtime folder; the
// kernel drops it when its process ends, however it ends, so a crashed run never blocks the
// next one. The holder writes its process id and program name into the file so that a run
// that finds the lock taken can say who holds it.

#include <QString>

namespace App {

class CRunLock {
public:
    CRunLock() = default;
    ~CRunLock();
    CRunLock(const CRunLock&) = delete;
    CRunLock& operator=(const CRunLock&) = delete;

    // Takes the lock without waiting. True when this object holds it (also when it did
    // already). False when another process holds it (*holder: "process 1234 (lumiveilctl)"),
    // or the lock file cannot be opened (*holder says why).
    bool TryAcquire(QString* holder = nullptr);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

    // A holder that runs several jobs as one command (lumiveilctl) pins the lock: the run
    // controller's release between jobs then leaves it held, so no other process slips in.
    void SetPinned(bool pinned) { m_pinned = pinned; }
    // Release, unless pinned.
    void ReleaseUnlessPinned()
    {
        if (!m_pinned)
            Release();
    }

    // The lock file: "<runtime folder>/vantorel-run.lock".
    static QString LockPath();

private:
    int m_fd = -1;
    bool m_pinned = false;
};

} // namespace App
