/*
 * Converts report lists to and from their .lst byte form, and reads and writes those files. Encode
 * checks every line against the format and builds the plain CR LF text, which Save scrambles
 * through the encoded stream and writes atomically. Load reads the file within a size bound,
 * unscrambles it and hands it to Parse, which rebuilds the reports line by line. Each function
 * fills its output only on success, and puts a failure reason into error when one is given.
 */
#include "autotype/reportlistfile.h"

#include "crypto/tencodedstream.h"
#include "foundation/atomicfile.h"
#include "foundation/boundedread.h"
#include "foundation/filecause.h"
#include "foundation/cp1252codec.h"
#include "foundation/fixedtexts.h"
#include "foundation/textlines.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString Text(FixedTexts::Id id)
{
    return FixedTexts::Text(id);
}

// The Delphi-style trim of a sub-item line: blanks and control characters at both ends.
QByteArray TrimControls(const QByteArray& line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    // Bytes up to 0x20 count as blanks, so the leading TAB of a sub-item line goes too: "\t  x "
    // gives "x", and a sub-item's own edge blanks are lost on a round trip.
    while (begin < end && static_cast<unsigned char>(line[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(line[end - 1]) <= ' ')
        --end;
    return line.mid(begin, end - begin);
}

bool AppendLine(QByteArray* out, const QString& text, QString* error)
{
    // A line break inside the text would split it into lines that read back as other records.
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
        if (error)
            *error = Text(FixedTexts::Id::ReportListLineBreak);
        return false;
    }
    const QChar bad = Cp1252Codec::FirstUnencodable(text);
    if (!bad.isNull()) {
        if (error)
            *error = Text(FixedTexts::Id::ReportListUnencodable).arg(bad);
        return false;
    }
    // Lines end in CR LF whatever the platform.
    out->append(Cp1252Codec::Encode(text));
    out->append("\r\n");
    return true;
}

} // namespace

bool ReportListFile::Encode(const QList<ListViewItem>& reports, QByteArray* plain, QString* error)
{
    QByteArray out;
    for (const ListViewItem& report : reports) {
        // A caption that is empty or starts like a sub-item or image line would not read back.
        if (report.Caption.isEmpty() || report.Caption.startsWith(QLatin1Char('\t'))
            || report.Caption.startsWith(QLatin1Char('@'))) {
            if (error)
                *error = Text(FixedTexts::Id::ReportListBadCaption);
            return false;
        }
        // The image line holds the index in decimal, as in "@67".
        if (!AppendLine(&out, report.Caption, error)
            || !AppendLine(&out, QStringLiteral("@%1").arg(report.ImageIndex), error))
            return false;
        for (const QString& sub : report.SubItems)
            if (!AppendLine(&out, QLatin1Char('\t') + sub, error))
                return false;
    }
    *plain = std::move(out);
    return true;
}

bool ReportListFile::Parse(const QByteArray& plain, QList<ListViewItem>* out, QString* error)
{
    QList<ListViewItem> reports;
    const QList<QByteArray> lines = TextLines::Split(plain);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const auto refuse = [&](FixedTexts::Id why) {
            if (error)
                *error = Text(FixedTexts::Id::ReportListDamaged).arg(i + 1).arg(Text(why));
            return false;
        };
        if (line.isEmpty())
            return refuse(FixedTexts::Id::ReportListEmptyLine);
        const char first = line.at(0);
        if (first == '\t' || first == '@') {
            if (reports.isEmpty())
                return refuse(FixedTexts::Id::ReportListNoCaption);
            if (first == '\t') {
                reports.last().SubItems.append(Cp1252Codec::Decode(TrimControls(line)));
            } else {
                bool ok = false;
                // A non-numeric image line gives index 0, and when there are several image lines
                // the last one wins.
                const int index = line.mid(1).toInt(&ok);
                reports.last().ImageIndex = ok ? index : 0;
            }
            continue;
        }
        ListViewItem report;
        // Caption bytes are decoded as they are; only sub-item lines are trimmed.
        report.Caption = Cp1252Codec::Decode(line);
        reports.append(std::move(report));
    }
    *out = std::move(reports);
    return true;
}

bool ReportListFile::Load(const QString& path, QList<ListViewItem>* out, QString* error, qint64 maxBytes)
{
    // Only a plain file, and no more than the bound: its lines are held several times over while
    // they are parsed, so a file past it would take the memory of the program with it.
    QByteArray bytes;
    QString reason;
    FileCause cause = FileCause::None;
    if (!BoundedRead::Read(path, bytes, maxBytes, &reason, &cause)) {
        if (error) {
            // A not-a-file cause gets its own text, an unclassified cause the reader's reason, and
            // every other cause its standard text.
            const QString why = cause == FileCause::NotRegularFile ? Text(FixedTexts::Id::ReportListNotAFile)
                : cause == FileCause::Other || cause == FileCause::None ? reason
                                                                       : FileCauses::Text(cause);
            *error = Text(FixedTexts::Id::ReportListUnreadable).arg(path, why);
        }
        return false;
    }
    // The scrambling is undone before parsing, so Parse sees the same plain lines that Encode
    // produced.
    return Parse(TEncodedStream::Unscramble(std::move(bytes)), out, error);
}

bool ReportListFile::Save(const QString& path, const QList<ListViewItem>& reports, QString* error)
{
    if (reports.isEmpty())
        return true;
    QByteArray plain;
    // Encoding comes before writing, so a report the format cannot hold leaves the file on disk as
    // it was.
    if (!Encode(reports, &plain, error))
        return false;
    QString reason;
    // The scrambled bytes go to AtomicFile with its Private access mode, and its reason is put
    // into the message.
    if (!AtomicFile::Write(path, TEncodedStream::Scramble(std::move(plain)), AtomicFile::Access::Private, &reason)) {
        if (error)
            *error = Text(FixedTexts::Id::ReportListNotWritten).arg(reason);
        return false;
    }
    return true;
}

bool ReportListFile::SameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // canonicalFilePath is empty for a path that does not exist, so links are resolved only when
    // both files exist; otherwise the absolute paths are compared as text.
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}
