#include "app/configfile.h"

#include "app/configtemplate.h"
#include "card/recentcards.h"
#include "foundation/atomicfile.h"
#include "foundation/boundedread.h"
#include "foundation/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <utility>

ConfigFile::ConfigFile(const QString& programFolder) : programFolder_(programFolder) {}

ConfigFile ConfigFile::InMemory(std::optional<QByteArray> bytes)
{
    ConfigFile config{QString()};
    config.inMemory_ = true;
    config.memory_ = std::move(bytes);
    return config;
}

QString ConfigFile::FilePath() const
{
    return QDir(programFolder_).filePath(QString::fromLatin1(kFileName));
}

bool ConfigFile::Exists() const
{
    return inMemory_ ? memory_.has_value() : QFileInfo::exists(FilePath());
}

bool ConfigFile::ReadBytes(QByteArray& out, qint64 maxBytes, QString* error) const
{
    if (!inMemory_)
        return BoundedRead::Read(FilePath(), out, maxBytes, error);
    out.clear();
    QString why;
    if (!memory_)
        why = QStringLiteral("No such file or directory");
    else if (memory_->size() > maxBytes)
        why = QStringLiteral("larger than %1 bytes").arg(maxBytes);
    else
        out = *memory_;
    if (error)
        *error = why;
    return why.isEmpty();
}

QStringList ConfigFile::ReadOwnLines(bool* ok) const
{
    QByteArray data;
    *ok = ReadBytes(data, kMaxFileSize);
    return *ok ? TextFile::DecodeLines(std::move(data)) : QStringList();
}

bool ConfigFile::StoreLines(const QStringList& lines, QString* error)
{
    if (!inMemory_)
        return WriteLines(FilePath(), lines, error);
    memory_ = TextFile::Encode(lines);
    return true;
}

bool ConfigFile::SetAside()
{
    if (inMemory_) {
        memoryAside_ = std::exchange(memory_, std::nullopt);
        return true;
    }
    const QString aside = FilePath() + QLatin1String(kDamagedSuffix);
    // An older damaged copy (file or folder) makes room for this one.
    if (QFileInfo(aside).isDir() && !QFileInfo(aside).isSymLink())
        QDir(aside).removeRecursively();
    else
        QFile::remove(aside);
    return QFile::rename(FilePath(), aside) || QDir().rename(FilePath(), aside);
}

bool ConfigFile::EnsureIniFile(QString* error)
{
    if (Exists())
        return true;
    QString why;
    const bool ok = Report(StoreLines(ConfigTemplate::Lines(), &why), why);
    if (error)
        *error = why;
    return ok;
}

bool ConfigFile::Report(bool saved, const QString& error)
{
    if (saved) {
        saveFailureReported_ = false;
    } else if (!saveFailureReported_) {
        saveFailureReported_ = true;
        if (onProblem)
            onProblem(Problem::CannotSave, error);
    }
    return saved;
}

std::optional<QString> ConfigFile::Damage(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    QByteArray data;
    QString error;
    if (!BoundedRead::Read(path, data, kMaxFileSize, &error))
        return error;
    return DamageIn(data);
}

std::optional<QString> ConfigFile::DamageIn(const QByteArray& data)
{
    qsizetype lineLength = 0;
    for (const char c : data) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n' || byte == '\r') {
            lineLength = 0;
            continue;
        }
        // The writer never writes a control character other than the line ends (a tab is
        // tolerated from a hand edit).
        if (byte < 0x20 && byte != '\t')
            return QStringLiteral("binary bytes, not text");
        if (++lineLength > kMaxLineLength)
            return QStringLiteral("a line longer than %1 characters").arg(kMaxLineLength);
    }
    return std::nullopt;
}

namespace {

// The key of a line: what comes before its "=", trimmed, without the ":" of the template's
// "key:=" form; empty for a line without one.
QString KeyOf(const QString& line)
{
    const qsizetype at = line.indexOf(QLatin1Char('='));
    if (at <= 0)
        return {};
    QStringView key = QStringView(line).left(at).trimmed();
    if (key.endsWith(u':'))
        key.chop(1);
    // Keys are told apart regardless of case, as the readers do.
    return key.trimmed().toString().toLower();
}

bool IsRecentCountLine(const QString& line)
{
    return line.endsWith(QLatin1String(RecentCards::kCountSuffix));
}

bool IsReservedLine(const QString& line)
{
    return line.trimmed() == QLatin1String(RecentCards::kReserved);
}

// "nn path": a card of the recent list ("00": the current card).
bool IsRecentCardLine(const QString& line)
{
    auto digit = [&](qsizetype i) { return line.at(i) >= u'0' && line.at(i) <= u'9'; };
    return line.size() > 3 && digit(0) && digit(1) && line.at(2) == QLatin1Char(' ') && !IsRecentCountLine(line);
}

bool IsCurrentCardLine(const QString& line)
{
    return IsRecentCardLine(line) && line.startsWith(QLatin1String("00 "));
}

// Any line of the recent-card block, wherever it lies.
bool IsRecentLine(const QString& line)
{
    return IsRecentCountLine(line) || IsReservedLine(line) || IsRecentCardLine(line);
}

} // namespace

namespace {

// The template's key of each line and the line of each key, worked out once.
struct TemplateKeys {
    QStringList keyOfLine;
    QHash<QString, qsizetype> lineOfKey;
};

const TemplateKeys& TemplateIndex()
{
    static const TemplateKeys index = [] {
        TemplateKeys keys;
        const QStringList& tpl = ConfigTemplate::Lines();
        for (qsizetype n = 0; n < tpl.size(); ++n) {
            keys.keyOfLine.append(KeyOf(tpl.at(n)));
            if (!keys.keyOfLine.last().isEmpty())
                keys.lineOfKey.insert(keys.keyOfLine.last(), n);
        }
        return keys;
    }();
    return index;
}

} // namespace

QStringList ConfigFile::RepairByKey(const QStringList& lines)
{
    const QStringList& tpl = ConfigTemplate::Lines();
    const QHash<QString, qsizetype>& templateKeys = TemplateIndex().lineOfKey;
    const qsizetype first = RecentCards::kFirstLine;
    const qsizetype last = RecentCards::kCountLine;
    // The key of each line of the file, and where each template key stands (its first line).
    // A recent-card line has no key, even with an "=" in its path.
    QStringList keyOf;
    keyOf.reserve(lines.size());
    QHash<QString, qsizetype> found;
    QList<bool> recent;
    recent.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        recent.append(IsRecentLine(lines.at(i)) && !templateKeys.contains(KeyOf(lines.at(i))));
        keyOf.append(recent.last() ? QString() : KeyOf(lines.at(i)));
        const QString& key = keyOf.last();
        if (!key.isEmpty() && templateKeys.contains(key) && !found.contains(key))
            found.insert(key, i);
    }

    // The recent-card block: where it stands whole, it stays as it is; else its lines are found
    // by their form wherever they slid, the cards kept in their order, the current card and the
    // count line each put back on its own line.
    QStringList block;
    bool inPlace = lines.size() > last;
    for (qsizetype i = 0; i < lines.size() && inPlace; ++i)
        inPlace = recent.at(i) == (i >= first && i <= last);
    if (inPlace && IsRecentCountLine(lines.at(RecentCards::kCurrentLine)))
        inPlace = false;
    if (inPlace) {
        block = lines.mid(first, last - first + 1);
    } else {
        QStringList cards;
        QString current;
        QString count;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!recent.at(i))
                continue;
            const QString& line = lines.at(i);
            if (IsRecentCountLine(line)) {
                if (count.isEmpty())
                    count = line;
            } else if (IsCurrentCardLine(line)) {
                if (current.isEmpty())
                    current = line;
            } else if (IsRecentCardLine(line) && cards.size() < RecentCards::kSlots) {
                cards.append(line);
            }
        }
        const QString reserved = QString::fromLatin1(RecentCards::kReserved);
        while (cards.size() < RecentCards::kSlots)
            cards.append(reserved);
        block = cards;
        block.append(current.isEmpty() ? reserved : current);
        block.append(count.isEmpty() ? reserved : count);
    }

    // A line of the file that stays where it is when the template's line there finds nothing
    // better: no template key of its own (that key has its line) and no recent-card line.
    auto staysInPlace = [&](qsizetype n) {
        return n < lines.size() && !templateKeys.contains(keyOf.at(n)) && !recent.at(n);
    };

    QStringList out = tpl;
    QList<bool> kept(lines.size(), false);
    auto keep = [&](qsizetype n) {
        out[n] = lines.at(n);
        kept[n] = true;
    };
    for (qsizetype n = 0; n < tpl.size(); ++n) {
        if (n >= first && n <= last) {
            out[n] = block.at(n - first);
            continue;
        }
        const QString& key = TemplateIndex().keyOfLine.at(n);
        if (!key.isEmpty()) {
            // The key's line wherever it is; a line without the key stays (the reader then
            // takes the key's default, as for any missing key); else the template's line.
            if (const auto at = found.constFind(key); at != found.cend())
                out[n] = lines.at(*at);
            else if (staysInPlace(n))
                keep(n);
            continue;
        }
        // A line of the template without a key keeps what the file holds there, unless that
        // is a keyed line that slid into its place.
        if (staysInPlace(n))
            keep(n);
    }
    // The lines after the last keyed or recent line (the backup archives' tail, wherever a lost
    // or added line above moved it) stay, but for those kept in place above.
    qsizetype lastPlaced = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (recent.at(i) || templateKeys.contains(keyOf.at(i)))
            lastPlaced = i;
    for (qsizetype i = lastPlaced + 1; i < lines.size(); ++i)
        if (!kept.at(i))
            out.append(lines.at(i));
    return out;
}

bool ConfigFile::RepairIfDamaged()
{
    std::optional<QString> damage;
    if (!inMemory_) {
        damage = Damage(FilePath());
    } else if (memory_) {
        QByteArray data;
        QString error;
        damage = ReadBytes(data, kMaxFileSize, &error) ? DamageIn(data) : std::optional<QString>(error);
    }
    if (!damage) {
        bool ok = false;
        const QStringList lines = ReadOwnLines(&ok);
        if (!ok)
            return true; // missing: the template is written where needed
        const QStringList repaired = RepairByKey(lines);
        if (repaired == lines)
            return true;
        // The file as it was is kept beside the repaired one.
        QByteArray original;
        ReadBytes(original, kMaxFileSize);
        QString error;
        if (inMemory_)
            memoryAside_ = original;
        else if (!AtomicFile::Write(FilePath() + QLatin1String(kDamagedSuffix), original,
                                    AtomicFile::Access::Private, &error))
            return false;
        if (!Report(StoreLines(repaired, &error), error))
            return false;
        ListConf = repaired;
        if (onProblem)
            onProblem(Problem::Repaired, FilePath() + QLatin1String(kDamagedSuffix));
        return true;
    }
    if (!SetAside()) {
        Report(false, QStringLiteral("%1, and it cannot be set aside").arg(*damage));
        return false;
    }
    if (onProblem)
        onProblem(Problem::Damaged, *damage);
    ListConf.clear();
    QString error;
    const bool written = Report(StoreLines(ConfigTemplate::Lines(), &error), error);
    if (written)
        ListConf = ConfigTemplate::Lines();
    return written;
}

bool ConfigFile::LoadListConf()
{
    bool ok = false;
    QStringList lines = ReadOwnLines(&ok);
    if (!ok)
        return false;
    ListConf = std::move(lines);
    return true;
}

void ConfigFile::PadToTemplate()
{
    const QStringList& tpl = ConfigTemplate::Lines();
    while (ListConf.size() < ConfigTemplate::kLineCount)
        ListConf.append(tpl.at(ListConf.size()));
}

bool ConfigFile::Save(QString* error)
{
    PadToTemplate();
    QString why;
    const bool ok = Report(StoreLines(ListConf, &why), why);
    if (error)
        *error = why;
    return ok;
}

void ConfigFile::SetLine(int n, const QString& text)
{
    if (n < 0)
        return;
    PadToTemplate();
    while (ListConf.size() <= n)
        ListConf.append(QString());
    ListConf[n] = text;
}

bool ConfigFile::PutIniLine(int n, const QString& text, QString* error)
{
    SetLine(n, text);
    return Save(error);
}

namespace {

bool IsKeyLine(const QString& line, const QString& key)
{
    return line.startsWith(key) && line.mid(key.size()).trimmed().startsWith(QLatin1Char('='));
}

bool IsOwnLine(const QString& line)
{
    return IsKeyLine(line, QString::fromLatin1(ConfigFile::kGridColumnWidthsKey));
}

} // namespace

QStringList ConfigFile::BackupPaths() const
{
    QStringList paths = ListConf.mid(ConfigTemplate::kBackupPathsStart);
    paths.removeIf(IsOwnLine);
    return paths;
}

void ConfigFile::SetBackupPaths(const QStringList& paths)
{
    PadToTemplate();
    QStringList own = ListConf.mid(ConfigTemplate::kBackupPathsStart);
    own.removeIf([](const QString& line) { return !IsOwnLine(line); });
    ListConf = ListConf.mid(0, ConfigTemplate::kBackupPathsStart) + paths + own;
}

void ConfigFile::SetOwnLine(const QString& key, const QString& value)
{
    PadToTemplate();
    const QString line = key + QStringLiteral(" = ") + value;
    for (qsizetype i = ConfigTemplate::kBackupPathsStart; i < ListConf.size(); ++i) {
        if (IsKeyLine(ListConf.at(i), key)) {
            ListConf[i] = line;
            return;
        }
    }
    ListConf.append(line);
}

IniReader ConfigFile::Reader() const
{
    QByteArray data;
    return ReadBytes(data, BoundedRead::kDefaultMaxBytes) ? IniReader(TextFile::DecodeLines(std::move(data)))
                                                          : IniReader();
}

QString ConfigFile::ReadString(const QString& key, const QString& fallback) const
{
    return Reader().ReadString(QString::fromLatin1(kSection), key, fallback);
}



QStringList ConfigFile::ReadLines(const QString& path, bool* ok)
{
    return TextFile::ReadLines(path, ok, kMaxFileSize);
}

bool ConfigFile::WriteLines(const QString& path, const QStringList& lines, QString* error)
{
    return TextFile::WriteLines(path, lines, error);
}
