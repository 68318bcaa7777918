#include "singleinstancelock.h"

#include "foundation/privateruntimefolder.h"

#include <QFile>
#include <QLockFile>

SingleInstanceLock::SingleInstanceLock(const QString& lockFilePath) : m_path(lockFilePath)
{
    if (m_path.isEmpty())
        return;
    m_lock = std::make_unique<QLockFile>(m_path);
    // The update program may run for minutes: only a dead owner makes the lock stale, never its age.
    m_lock->setStaleLockTime(0);
}

SingleInstanceLock::~SingleInstanceLock()
{
    Release();
}

bool SingleInstanceLock::TryAcquire()
{
    if (!m_lock)
        return false;
    if (m_lock->isLocked())
        return true;
    PrivateRuntimeFolder::RemovePlantedLock(QFile::encodeName(m_path));
    return m_lock->tryLock(0);
}

bool SingleInstanceLock::IsHeld() const
{
    return m_lock && m_lock->isLocked();
}

void SingleInstanceLock::Release()
{
    if (m_lock && m_lock->isLocked())
        m_lock->unlock();
}
