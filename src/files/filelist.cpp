/*
 * Keeps the file-encryption window's candidate list and applies its rules as paths come in by
 * dialog, drop, hand-over or folder search. Each route resets programLeftOut_, filters through
 * Accepts and ProgramFile, then calls Append, which records the entry and its path in paths_. The
 * folders of chosen files go into folders_. BeginSearch puts the list into search mode, and a
 * later dialog, drop or hand-over clears that result first. RemoveRows keeps paths_ in step with
 * entries_.
 */
#include "files/filelist.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

bool FileList::IsEncryptedName(const QString& path)
{
    return path.endsWith(QLatin1String("Criptato"));
}

bool FileList::IsCard(const QString& path)
{
    return path.endsWith(QLatin1String("tlq"));
}

QString FileList::SizeText(qint64 size, const QLocale& locale)
{
    // E.g. 2048 bytes give "2Kb", and 2049 give 2049 / 1024 = 2.001 in the locale's number form.
    if (size % 1024 == 0)
        return locale.toString(size / 1024) + QStringLiteral("Kb");
    return locale.toString(static_cast<double>(size) / 1024.0, 'f', 3) + QStringLiteral("Kb");
}

std::optional<FileList::Kind> FileList::KindOf(const QString& path)
{
    // The card test comes first, so a card never becomes a decrypt candidate.
    if (IsCard(path))
        return std::nullopt;
    return IsEncryptedName(path) ? Kind::Decrypt : Kind::Encrypt;
}

bool FileList::AnyTicked() const
{
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.ticked; });
}

QList<int> FileList::TickedRows() const
{
    QList<int> rows;
    for (int i = 0; i < entries_.size(); ++i) {
        if (entries_[i].ticked)
            rows << i;
    }
    return rows;
}

void FileList::Clear()
{
    entries_.clear();
    paths_.clear();
    folders_.clear();
    fromSearch_ = false;
    searchFolder_.clear();
}

void FileList::SetTicked(int row, bool ticked)
{
    if (row >= 0 && row < entries_.size())
        entries_[row].ticked = ticked;
}

void FileList::SetAllTicked(bool ticked)
{
    for (Entry& e : entries_)
        e.ticked = ticked;
}

void FileList::RemoveRows(QList<int> rows)
{
    // Rows are removed highest first, so a removal never shifts rows still to come; e.g. rows {1,
    // 3} remove 3, then 1.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) {
        if (row >= 0 && row < entries_.size()) {
            paths_.remove(entries_[row].path);
            entries_.removeAt(row);
        }
    }
}

bool FileList::Accepts(const QString& path, Kind kind, bool checkDesktopIni) const
{
    // A card, a name whose encrypted test disagrees with kind, or a path already in paths_ is
    // refused; desktop.ini, in any case, is refused only when asked.
    if (IsCard(path) || IsEncryptedName(path) != (kind == Kind::Decrypt) || paths_.contains(path))
        return false;
    return !(checkDesktopIni && QFileInfo(path).fileName().compare(QLatin1String("desktop.ini"), Qt::CaseInsensitive) == 0);
}

bool FileList::ProgramFile(const QString& path)
{
    if (!program_.Holds(path))
        return false;
    // Each left-out program file is counted for the caller, and every add route resets the count
    // first.
    ++programLeftOut_;
    return true;
}

void FileList::AddFolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!folders_.contains(folder))
        folders_ << folder;
}

void FileList::Append(const FoundFile& file, Origin origin)
{
    Entry e;
    e.path = file.path;
    e.name = QFileInfo(file.path).fileName();
    e.size = file.size;
    e.modified = file.modified;
    e.origin = origin;
    // For encryption, a file is packed when its size in kilobytes is within packLimitKb_ (e.g.
    // 7168000 bytes = 7000 KB with the default). For decryption, packed follows a fixed name
    // ending.
    e.packed = kind_ == Kind::Encrypt ? static_cast<double>(file.size) / 1024.0 <= static_cast<double>(packLimitKb_)
                                      : file.path.endsWith(QLatin1String("hkj.Criptato"));
    paths_.insert(file.path);
    entries_ << e;
}

namespace {

// The file opened and measured; nothing when it cannot be read.
std::optional<FoundFile> Measure(const QString& path)
{
    const QFileInfo info(path);
    QFile f(path);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The size comes from the opened file, so a path that exists but cannot be opened is left out.
    return FoundFile{info.absoluteFilePath(), f.size(), info.lastModified()};
}

} // namespace

bool FileList::AddChosen(const QStringList& paths, Kind kind)
{
    // A dialog of the other kind, or one after a search, starts a new list; otherwise chosen files
    // join the list.
    if (kind_ != kind || fromSearch_)
        Clear();
    kind_ = kind;
    programLeftOut_ = 0;
    for (const QString& path : paths) {
        if (!Accepts(path, kind, true) || ProgramFile(path))
            continue;
        const std::optional<FoundFile> file = Measure(path);
        // One unreadable chosen file empties the whole list, including files added earlier in this
        // call.
        if (!file) {
            Clear();
            return false;
        }
        AddFolderOf(path);
        Append(*file, Origin::Chosen);
    }
    return true;
}

std::optional<QString> FileList::AddEach(const QStringList& paths, Origin origin)
{
    if (fromSearch_)
        Clear();
    programLeftOut_ = 0;
    for (const QString& path : paths) {
        // Files before a folder stay added, and paths after it are not looked at.
        if (QFileInfo(path).isDir())
            return path;
        const std::optional<Kind> kind = KindOf(path);
        // The program's own files neither enter nor decide the kind.
        if (!kind || ProgramFile(path))
            continue;
        // Only the first usable path sets the kind of an empty list; later paths of the other kind
        // fail Accepts.
        if (entries_.isEmpty())
            kind_ = *kind;
        if (!Accepts(path, kind_, true))
            continue;
        // A file that cannot be read is left out.
        if (const std::optional<FoundFile> file = Measure(path)) {
            AddFolderOf(path);
            Append(*file, origin);
        }
    }
    return std::nullopt;
}

std::optional<QString> FileList::AddDropped(const QStringList& paths)
{
    return AddEach(paths, Origin::Chosen);
}

std::optional<QString> FileList::AddHandedOver(const QStringList& paths)
{
    return AddEach(paths, Origin::HandedOver);
}

void FileList::BeginSearch(const QString& folder, Kind kind)
{
    // A decrypt search keeps the folders already collected; an encrypt search starts from its own
    // folder only.
    const QStringList keep = kind == Kind::Decrypt ? folders_ : QStringList();
    Clear();
    folders_ = keep;
    if (!folders_.contains(folder))
        folders_ << folder;
    kind_ = kind;
    fromSearch_ = true;
    searchFolder_ = folder;
    programLeftOut_ = 0;
}

int FileList::AddFound(const QList<FoundFile>& files)
{
    int added = 0;
    for (const FoundFile& file : files) {
        // Found files are not passed to ProgramFile or Measure here, and their folders are not
        // added to folders_.
        if (!Accepts(file.path, kind_, true))
            continue;
        Append(file, Origin::Search);
        ++added;
    }
    return added;
}
