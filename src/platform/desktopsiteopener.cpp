#include "platform/desktopsiteopener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

bool DesktopSiteOpener::Open(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

bool DesktopSiteOpener::OpenFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return false;
    // An absolute path: it cannot be taken for an option.
    const QString path = info.absoluteFilePath();
    QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    QStringList arguments{path};
    if (program.isEmpty()) {
        program = QStandardPaths::findExecutable(QStringLiteral("gio"));
        arguments = QStringList{QStringLiteral("open"), path};
    }
    if (program.isEmpty())
        return false;
    // Not parented: a file manager still in the opener's foreground when the program ends keeps
    // running (a QProcess ends its process when destroyed).
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(waitMs)) {
        delete process;
        return false;
    }
    if (process->waitForFinished(waitMs)) {
        const bool shown = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return shown;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}
