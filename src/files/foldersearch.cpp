#include "files/foldersearch.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMetaObject>

FolderSearch::FolderSearch(QObject* parent) : QObject(parent) {}

FolderSearch::~FolderSearch()
{
    Stop();
    if (worker_.joinable())
        worker_.join();
}

bool FolderSearch::Start(const QString& folder, bool encryptedOnly, const ProgramTree& keepOut)
{
    if (worker_.joinable())
        return false;
    stop_ = false;
    keptOut_ = 0;
    worker_ = std::thread(&FolderSearch::Search, this, folder, encryptedOnly, keepOut);
    return true;
}

void FolderSearch::Stop()
{
    stop_ = true;
}

void FolderSearch::Search(QString folder, bool encryptedOnly, ProgramTree keepOut)
{
    // Links are not followed, so every path found is the searched folder's resolved path
    // followed by names: the program's folder is recognised by text alone, and only when the
    // searched folder holds it at all.
    const bool watch = keepOut.Inside(folder);
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString resolvedBase = watch ? ProgramTree::Resolve(folder) : QString();
    QDirIterator it(base, encryptedOnly ? QStringList{QStringLiteral("*.Criptato")} : QStringList(),
                    QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    QList<FoundFile> batch;
    const auto send = [this, &batch] {
        if (batch.isEmpty())
            return;
        QMetaObject::invokeMethod(this, [this, files = std::move(batch)] { emit found(files); }, Qt::QueuedConnection);
        batch = {};
    };
    while (!stop_ && it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // The mask of the file name is exact in case, as the list's own test is.
        if (encryptedOnly && !info.fileName().endsWith(QLatin1String(".Criptato")))
            continue;
        if (watch) {
            const QString path = info.absoluteFilePath();
            if (path.startsWith(base) && keepOut.HoldsResolved(resolvedBase + path.mid(base.size()))) {
                ++keptOut_;
                continue;
            }
        }
        batch << FoundFile{info.absoluteFilePath(), info.size(), info.lastModified()};
        if (batch.size() >= kBatchSize)
            send();
    }
    send();
    const bool stopped = stop_;
    QMetaObject::invokeMethod(this, [this, stopped] { Finish(stopped); }, Qt::QueuedConnection);
}

void FolderSearch::Finish(bool stopped)
{
    if (worker_.joinable())
        worker_.join();
    // A stop asked for after the last file but before the end was told still counts: the one who
    // asked sees the search as stopped, whatever the worker's timing.
    emit finished(stopped || stop_);
}

bool FolderSearch::Refused(const QString& folder, const QString& programFolder)
{
    const QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty() || path == QLatin1String("/"))
        return true;
    const auto within = [&path](const QString& tree) {
        return !tree.isEmpty() && (path == tree || path.startsWith(tree + QLatin1Char('/')));
    };
    for (const char* tree : {"/bin", "/boot", "/dev", "/etc", "/lib", "/lib32", "/lib64", "/libx32", "/proc", "/sbin",
                             "/sys", "/usr"}) {
        if (within(QString::fromLatin1(tree)))
            return true;
    }
    // Removable media are mounted under these; only the trees themselves are refused.
    if (path == QLatin1String("/run") || path == QLatin1String("/var"))
        return true;
    return ProgramTree(programFolder).Holds(path);
}
