#pragma once
// A copy of the real program (NORVELLA_EXE) in a folder of its own, so that the files it writes
// land in a temporary folder; started with the single-instance channel a test names.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class ProgramCopy {
public:
    ProgramCopy()
    {
        m_exe = m_dir.path() + QStringLiteral("/Norvella");
        QFile::copy(QStringLiteral(NORVELLA_EXE), m_exe);
    }
    QString Folder() const { return m_dir.path(); }
    QString Exe() const { return m_exe; }
    QStringList Files() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    void Start(QProcess& p, const QString& instanceName, const QStringList& args = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NORVELLA_INSTANCE_NAME"), instanceName);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(m_exe, args);
    }

private:
    QTemporaryDir m_dir;
    QString m_exe;
};
