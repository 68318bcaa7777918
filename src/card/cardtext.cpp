#include "card/cardtext.h"

#include "app/cp1252codec.h"

#include <QByteArray>

#include <array>
#include <cstring>
#include <limits>

namespace {

// Appends text as Windows-1252 bytes; line breaks become blanks. False when a character
// has no Windows-1252 byte.
bool AppendText(SecureBytes& out, QStringView text)
{
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(text.size()));
    std::uint8_t* d = out.data() + at;
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\r' || c == u'\n') {
            *d++ = ' ';
        } else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            *d++ = static_cast<std::uint8_t>(c);
        } else {
            bool ok = false;
            const QByteArray b = Cp1252Codec::Encode(QString(qc), &ok);
            if (!ok || b.size() != 1)
                return false;
            *d++ = static_cast<std::uint8_t>(b.at(0));
        }
    }
    return true;
}

void AppendLineEnd(SecureBytes& out)
{
    out.push_back('\r');
    out.push_back('\n');
}

void AppendNumberLine(SecureBytes& out, qint64 n)
{
    AppendText(out, QString::number(n));
    AppendLineEnd(out);
}

struct Line {
    std::size_t start = 0;
    std::size_t size = 0;
};

// Lines ended by CR LF, LF or CR; a last line without an end counts too.
QList<Line> SplitLines(ByteView text)
{
    QList<Line> lines;
    const std::uint8_t* p = text.data();
    const std::size_t n = text.size();
    std::size_t start = 0;
    while (start < n) {
        const void* lf = std::memchr(p + start, '\n', n - start);
        const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - p) : n;
        // Within [start, end): lines ended by a CR (a CR right before the LF ends the line too).
        std::size_t s = start;
        for (;;) {
            const void* cr = s < end ? std::memchr(p + s, '\r', end - s) : nullptr;
            if (!cr) {
                if (s < end || lf)
                    lines.append({s, end - s});
                break;
            }
            const std::size_t c = static_cast<std::size_t>(static_cast<const std::uint8_t*>(cr) - p);
            lines.append({s, c - s});
            s = c + 1;
            if (s == end)
                break;
        }
        start = end + 1;
    }
    return lines;
}

// Code points of the bytes 0x80..0x9F, the only bytes whose Windows-1252 character differs
// from the byte's own value.
const std::array<char16_t, 32>& HighTable()
{
    static const std::array<char16_t, 32> table = [] {
        std::array<char16_t, 32> t{};
        QByteArray bytes;
        for (int b = 0x80; b < 0xA0; ++b)
            bytes.append(static_cast<char>(b));
        const QString decoded = Cp1252Codec::Decode(bytes);
        for (int i = 0; i < 32; ++i)
            t[static_cast<std::size_t>(i)] = decoded.at(i).unicode();
        return t;
    }();
    return table;
}

// Windows-1252 bytes to text in one allocation (cards hold hundreds of thousands of lines).
QString Decode(ByteView text, Line line)
{
    const std::uint8_t* p = text.data() + line.start;
    QString out(static_cast<qsizetype>(line.size), Qt::Uninitialized);
    QChar* d = out.data();
    const auto& high = HighTable();
    for (std::size_t i = 0; i < line.size; ++i) {
        const std::uint8_t b = p[i];
        d[i] = QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t{b});
    }
    return out;
}

// Leading and trailing blanks and control characters removed.
Line Trimmed(ByteView text, Line line)
{
    while (line.size > 0 && text[line.start] <= ' ') {
        ++line.start;
        --line.size;
    }
    while (line.size > 0 && text[line.start + line.size - 1] <= ' ')
        --line.size;
    return line;
}

// A non-negative decimal count (blanks around it allowed); -1 when it is not one.
qint64 Count(ByteView text, Line line)
{
    const Line t = Trimmed(text, line);
    if (t.size == 0 || t.size > 12)
        return -1;
    qint64 v = 0;
    for (std::size_t i = 0; i < t.size; ++i) {
        const std::uint8_t b = text[t.start + i];
        if (b < '0' || b > '9')
            return -1;
        v = v * 10 + (b - '0');
    }
    return v;
}

bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool CardText::BuildCardPlaintext(const CardModel& card, const QString& wrappedSessionKey, SecureBytes& out,
                                  QString* error)
{
    // The exact size up front: one byte per character, CR LF per line, numbers aside.
    qint64 entryLines = 0;
    std::size_t size = 16 * 6;
    for (const EntryRecord& r : card.records) {
        entryLines += 1 + r.FieldCount();
        size += static_cast<std::size_t>(r.GroupTag.size()) + 2;
        for (int f = 0; f < r.FieldCount(); ++f)
            size += static_cast<std::size_t>(r.FieldView(f).size()) + 3;
    }
    for (const GroupNode& n : card.groups.nodes)
        size += static_cast<std::size_t>(n.depth + n.text.size()) + 2;
    for (const QString& line : card.Listalfa)
        size += static_cast<std::size_t>(line.size()) + 2;
    size += static_cast<std::size_t>(wrappedSessionKey.size()) + 2 + 13 * static_cast<std::size_t>(card.groups.ListBox11.size());

    SecureBytes text;
    text.reserve(size);
    AppendNumberLine(text, card.groups.Count());
    AppendNumberLine(text, entryLines);
    AppendNumberLine(text, card.Listalfa.size());
    AppendNumberLine(text, 1);
    AppendNumberLine(text, card.groups.ListBox11.size());

    auto put = [&](QStringView line, const char* what, qsizetype index, bool fieldLine = false) {
        if (fieldLine)
            text.push_back('\t');
        if (AppendText(text, line)) {
            AppendLineEnd(text);
            return true;
        }
        Fail(error, QStringLiteral("%1 %2 holds a character that Windows-1252 cannot store")
                        .arg(QLatin1String(what))
                        .arg(index + 1));
        return false;
    };

    const QStringList tree = card.groups.ToTreeLines();
    for (qsizetype i = 0; i < tree.size(); ++i)
        if (!put(tree.at(i), "Group", i))
            return false;
    for (qsizetype i = 0; i < card.records.size(); ++i) {
        const EntryRecord& r = card.records.at(i);
        if (!put(r.GroupTag, "Entry", i))
            return false;
        for (int f = 0; f < r.FieldCount(); ++f)
            if (!put(r.FieldView(f), "Entry", i, true))
                return false;
    }
    for (qsizetype i = 0; i < card.Listalfa.size(); ++i)
        if (!put(card.Listalfa.at(i), "Alphabet line", i))
            return false;
    if (!put(wrappedSessionKey, "Key line", 0))
        return false;
    for (int image : card.groups.ListBox11)
        AppendNumberLine(text, image < 0 ? 0 : image); // -1 marks a damaged line read earlier

    out.swap(text);
    return true;
}

bool CardText::ParseCardPlaintext(ByteView text, CardModel& out, QString& wrappedSessionKey, QString* error)
{
    const QList<Line> lines = SplitLines(text);
    const qint64 available = lines.size();
    if (available < 5)
        return Fail(error, QStringLiteral("The card text has no header"));

    qint64 counts[5];
    for (int i = 0; i < 5; ++i) {
        counts[i] = Count(text, lines.at(i));
        if (counts[i] < 0)
            return Fail(error, QStringLiteral("Header line %1 is not a number").arg(i + 1));
    }
    const qint64 t = counts[0], e = counts[1], a = counts[2], k = counts[3];
    if (k < 1)
        return Fail(error, QStringLiteral("The card text has no key line"));
    const qint64 treeStart = 5;
    const qint64 entryStart = treeStart + t;
    const qint64 alphaStart = entryStart + e;
    const qint64 keyStart = alphaStart + a;
    const qint64 imageStart = keyStart + k;
    if (imageStart > available)
        return Fail(error, QStringLiteral("The header counts %1 lines, the card text holds %2")
                               .arg(imageStart)
                               .arg(available));

    CardModel staged;

    QStringList treeLines;
    treeLines.reserve(t);
    for (qint64 i = treeStart; i < entryStart; ++i)
        treeLines.append(Decode(text, lines.at(i)));
    QString treeError;
    if (!GroupModel::FromTreeLines(treeLines, staged.groups.nodes, &treeError))
        return Fail(error, treeError);

    staged.records.reserve(e / (1 + EntryRecord::kFieldCount) + 1);
    EntryRecord* current = nullptr;
    for (qint64 i = entryStart; i < alphaStart; ++i) {
        const Line line = lines.at(i);
        const std::uint8_t first = line.size > 0 ? text[line.start] : 0;
        if (first == '\t') {
            if (current)
                current->AppendField(Decode(text, Trimmed(text, line)));
        } else if (first == '@') {
            if (current) {
                const std::uint8_t d = line.size > 1 ? text[line.start + 1] : 0;
                current->listImage = d >= '0' && d <= '9' ? d - '0' : 0;
            }
        } else {
            staged.records.append(EntryRecord{});
            current = &staged.records.last();
            current->GroupTag = Decode(text, line);
        }
    }

    staged.Listalfa.reserve(a);
    for (qint64 i = alphaStart; i < keyStart; ++i)
        staged.Listalfa.append(Decode(text, lines.at(i)));

    const QString key = Decode(text, Trimmed(text, lines.at(imageStart - 1)));

    qint64 firstImage = imageStart;
    if (firstImage < available) {
        const Line line = lines.at(firstImage);
        const std::uint8_t b = line.size > 0 ? text[line.start] : 0;
        if (b < '0' || b > '9')
            ++firstImage;
    }
    staged.groups.ListBox11.reserve(available - firstImage);
    for (qint64 i = firstImage; i < available; ++i) {
        const qint64 v = Count(text, lines.at(i));
        staged.groups.ListBox11.append(v >= 0 && v <= std::numeric_limits<int>::max() ? static_cast<int>(v) : -1);
    }

    UpgradeCardRecords(staged.records);
    staged.groups.RebuildListIndex(staged.records);

    out = std::move(staged);
    wrappedSessionKey = key;
    return true;
}

void CardText::UpgradeCardRecords(QList<EntryRecord>& records)
{
    for (EntryRecord& r : records) {
        r.PadFields();
        if (r.FieldView(EntryStamp).size() == 17) {
            QString stamp = r.Field(EntryStamp);
            stamp.insert(6, QStringLiteral("20"));
            r.SetField(EntryStamp, stamp);
        }
    }
}
