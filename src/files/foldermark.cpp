#include "files/foldermark.h"

#include "foundation/atomicfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

QString MarkPath(const QString& folder)
{
    return QDir(folder).filePath(FolderMark::FileName());
}

bool IsIgnored(const QString& name)
{
    return name.compare(QLatin1String("Thumbs.db"), Qt::CaseInsensitive) == 0
           || name.compare(FolderMark::FileName(), Qt::CaseInsensitive) == 0;
}

QString IconFileOf(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("Cifra.ico"));
}

} // namespace

bool FolderMark::AllEncrypted(const QString& folder)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!IsIgnored(name) && !name.endsWith(QLatin1String("Criptato")))
            return false;
    }
    return true;
}

bool FolderMark::HasMarkFile(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(names.begin(), names.end(), [](const QString& n) {
        return n.compare(FileName(), Qt::CaseInsensitive) == 0;
    });
}

void FolderMark::Mark(const QString& folder, const QString& programFolder)
{
    const QString path = MarkPath(folder);
    QStringList lines;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly | QIODevice::Text))
        lines = QString::fromUtf8(existing.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& l : lines)
        l = l.trimmed();
    const QString section = QStringLiteral("[.ShellClassInfo]");
    qsizetype at = lines.indexOf(section);
    if (at < 0) {
        lines << section;
        at = lines.size() - 1;
    }
    const std::pair<QString, QString> keys[] = {{QStringLiteral("IconFile"), IconFileOf(programFolder)},
                                                {QStringLiteral("IconIndex"), QStringLiteral("0")},
                                                {QStringLiteral("InfoTip"), QStringLiteral("Norvella file criptati")}};
    for (const auto& [key, value] : keys) {
        const QString line = key + QLatin1Char('=') + value;
        qsizetype i = at + 1;
        while (i < lines.size() && !lines[i].startsWith(QLatin1Char('[')) && !lines[i].startsWith(key + QLatin1Char('=')))
            ++i;
        if (i < lines.size() && lines[i].startsWith(key + QLatin1Char('=')))
            lines[i] = line;
        else
            lines.insert(at + 1, line);
    }
    AtomicFile::Write(path, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(),
                      AtomicFile::Access::Public);
}

void FolderMark::Unmark(const QString& folder)
{
    const QString path = MarkPath(folder);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(f.readAll());
    f.close();
    if (text.contains(QLatin1String("Cifra.ico")))
        QFile::remove(path);
}

void FolderMark::MarkAfterEncryption(const QStringList& folders, bool fromSearch, const QString& searchFolder,
                                     const QString& programFolder)
{
    if (fromSearch) {
        if (!searchFolder.isEmpty())
            Mark(searchFolder, programFolder);
        return;
    }
    for (const QString& folder : folders) {
        if (AllEncrypted(folder))
            Mark(folder, programFolder);
    }
}
