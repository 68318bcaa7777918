/*
 * Reads text files as lines and writes lines back. Reading bounds the size, drops a leading UTF-8
 * byte-order mark, splits the bytes with TextLines and decodes each line on its own. Writing
 * encodes every line as UTF-8 followed by CR LF and hands the bytes to AtomicFile.
 */
#include "foundation/textfile.h"

#include "foundation/atomicfile.h"
#include "foundation/cp1252codec.h"
#include "foundation/textlines.h"

#include <QFile>
#include <QStringDecoder>

namespace TextFile {
namespace {

QString DecodeLine(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // The decision is made per line: a line with any invalid UTF-8 is decoded whole as
    // Windows-1252, while its neighbours stay UTF-8.
    if (utf8.hasError())
        return Cp1252Codec::Decode(bytes.toByteArray());
    return text;
}

} // namespace

QStringList ReadLines(const QString& path, bool* ok, qint64 maxBytes)
{
    // ok is set false first, so every early return reports failure.
    if (ok)
        *ok = false;
    QByteArray data;
    if (!BoundedRead::Read(path, data, maxBytes))
        return {};
    if (ok)
        *ok = true;
    return DecodeLines(std::move(data));
}

QStringList DecodeLines(QByteArray data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // Each line is decoded where it lies in the bytes.
    const std::vector<TextLines::Span> spans = TextLines::Spans(data);
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(spans.size()));
    for (const TextLines::Span& span : spans)
        lines.append(DecodeLine(QByteArrayView(data).sliced(span.start, span.length)));
    return lines;
}

QByteArray Encode(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines) {
        out += line.toUtf8();
        // The last line gets CR LF too; TextLines adds no empty line for it, so reading the file
        // back gives the same lines.
        out += "\r\n";
    }
    return out;
}

bool WriteLines(const QString& path, const QStringList& lines, QString* error)
{
    return AtomicFile::Write(path, Encode(lines), AtomicFile::Access::Private, error);
}

} // namespace TextFile
