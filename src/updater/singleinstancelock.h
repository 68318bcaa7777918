#pragma once

#include <QLockFile>
#include <QString>

// Keeps the update program to one running instance per user. A lock left by a process that no
// longer runs is taken over.
class SingleInstanceLock
{
public:
    explicit SingleInstanceLock(const QString& lockFilePath);
    ~SingleInstanceLock();

    // False when another running instance holds the lock.
    bool TryAcquire();

private:
    QLockFile m_lock;
};
