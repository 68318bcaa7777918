#include "platform/desktopsiteopener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>

namespace {

// How long the opener may take to say that it found no file manager. One that is still running
// by then is showing the folder (a file manager started in the foreground runs until it closes).
constexpr int kVerdictMs = 3000;

} // namespace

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
    // A file address: a folder whose name starts with '-' is never read as an option.
    const QString address = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(QUrl(address));
    // xdg-open reports by its exit status that it found nothing to show the folder with, which
    // Qt's own launcher does not look at.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({address});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(kVerdictMs)) {
        delete process;
        return false;
    }
    if (process->waitForFinished(kVerdictMs)) {
        const bool shown = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return shown;
    }
    // Still running: the file manager is open. The process object goes when it ends (deleting
    // it now would end the file manager).
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}
