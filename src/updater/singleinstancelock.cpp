#include "singleinstancelock.h"

SingleInstanceLock::SingleInstanceLock(const QString& lockFilePath) : m_lock(lockFilePath)
{
    // The update program may run for minutes: only a dead owner makes the lock stale, never its age.
    m_lock.setStaleLockTime(0);
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_lock.isLocked())
        m_lock.unlock();
}

bool SingleInstanceLock::TryAcquire()
{
    return m_lock.tryLock(0);
}
