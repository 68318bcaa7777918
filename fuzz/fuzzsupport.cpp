#include "fuzzsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Qt's warnings about the damaged input are expected by the thousand: they are not printed.
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

struct Setup
{
    std::unique_ptr<QTemporaryDir> dir;
    Setup()
    {
        qInstallMessageHandler(Quiet);
        // Memory, not disk, where the system has it: the targets write a file per input.
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/norvella-fuzz-XXXXXX"));
    }
};

Setup& Instance()
{
    static Setup setup;
    return setup;
}

} // namespace

namespace Fuzz {

QString Folder()
{
    return Instance().dir->path() + QLatin1Char('/');
}

QString WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = Folder() + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        abort();   // the target's own folder must be writable
    return path;
}

QString FreshFolderWith(const QString& sub, const QString& name, const QByteArray& bytes)
{
    QDir folder(Folder() + sub);
    folder.removeRecursively();
    if (!QDir().mkpath(folder.path()))
        abort();
    const QString path = folder.path() + QLatin1Char('/');
    QFile file(path + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        abort();
    return path;
}

} // namespace Fuzz
