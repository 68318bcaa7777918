/*
 * Runs PackageInstaller::Recover on a QThread and copies its result, kept folder and error into
 * members read after Finished. OnThreadFinished runs on this object's thread, deletes the thread,
 * then emits, so IsRunning is already false when Finished arrives.
 */
#include "installrecovery.h"

#include <QThread>

InstallRecovery::InstallRecovery(const QString& programFolder, QObject* parent) : QObject(parent), m_folder(programFolder) {}

InstallRecovery::~InstallRecovery()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool InstallRecovery::Pending() const
{
    return PackageInstaller(m_folder).RecoveryPending();
}

void InstallRecovery::Start()
{
    // A second Start while one runs is ignored.
    if (m_thread)
        return;
    m_thread = QThread::create([this] {
        PackageInstaller installer(m_folder);
        installer.SetCheckpoint(m_checkpoint);
        m_result = installer.Recover();
        m_keptFolder = installer.KeptFilesFolder();
        m_error = installer.ErrorText();
    });
    connect(m_thread, &QThread::finished, this, &InstallRecovery::OnThreadFinished);
    m_thread->start();
}

void InstallRecovery::OnThreadFinished()
{
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    emit Finished(m_result);
}
