#pragma once

#include <QString>

// Every running main program holds a shared lock on its own executable file for its whole life
// (the file opened read-only, the lock taken with flock). The update program asks the same file
// whether anyone holds such a lock before it installs: so it finds a main program of its folder
// whatever that program's environment, also one it cannot reach over the channel of its own
// private folder. The lock goes with the process; it is not passed on to the programs it starts.
class ExecutableLock
{
public:
    ExecutableLock() = default;
    ~ExecutableLock();
    ExecutableLock(const ExecutableLock&) = delete;
    ExecutableLock& operator=(const ExecutableLock&) = delete;

    // Takes the shared lock on the file at path; false when the file does not open or lock.
    bool HoldShared(const QString& path);
    bool IsHeld() const { return m_fd >= 0; }
    void Release();

    // True when some process holds a lock on the file at path (a main program of that folder
    // runs). A missing or unreadable file is in no one's use.
    static bool InUse(const QString& path);

private:
    int m_fd = -1;
};
