#include "platform/desktopsiteopener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>

namespace {

// How long a caller without notShown waits for the opener's verdict.
constexpr int kVerdictMs = 3000;

} // namespace

bool DesktopSiteOpener::Open(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

bool DesktopSiteOpener::OpenFolder(const QString& folder, std::function<void()> notShown)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return false;
    // A file address: a folder whose name starts with '-' is never read as an option.
    const QString address = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(QUrl(address));
    // xdg-open tells by its exit status whether it found something to show the folder with,
    // which Qt's own launcher does not look at. It may take seconds to give up, or run as long as
    // a file manager it started in the foreground: with notShown its end is awaited without
    // blocking; without, for a few seconds, and one still running then counts as shown.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({address});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    if (!notShown && process->waitForFinished(kVerdictMs)) {
        const bool shown = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return shown;
    }
    // The process object goes when it ends (deleting it now would end the file manager).
    QObject::connect(process, &QProcess::finished, process, [process, notShown = std::move(notShown)](int code, QProcess::ExitStatus status) {
        if ((status != QProcess::NormalExit || code != 0) && notShown)
            notShown();
        process->deleteLater();
    });
    return true;
}
