#pragma once

#include <QString>

#include <memory>

class QLockFile;

// A lock file in the user's private folder (foundation/privateruntimefolder.h): keeps the update
// program to one running instance per user, and holds the main program's own lock while an
// update is installed so it cannot start meanwhile. A lock left by a process that no longer runs
// is taken over; a lock that belongs to another user is never trusted (it is removed and taken).
class SingleInstanceLock
{
public:
    // An empty path: no private folder could be found; TryAcquire then refuses.
    explicit SingleInstanceLock(const QString& lockFilePath);
    ~SingleInstanceLock();

    // False when another running instance of this user holds the lock, or there is no path.
    bool TryAcquire();
    bool IsHeld() const;
    void Release();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
