/*
 * Finds line boundaries in a byte buffer as start and length pairs without copying; Split copies
 * each span out.
 */
#include "foundation/textlines.h"

std::vector<TextLines::Span> TextLines::Spans(const QByteArray& data)
{
    std::vector<Span> lines;
    qsizetype start = 0;
    const qsizetype n = data.size();
    const char* bytes = data.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(i - start)});
        // CR followed by LF counts as one end, so "a\r\rb" gives "a", an empty line and "b".
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(n - start)});
    return lines;
}

QList<QByteArray> TextLines::Split(const QByteArray& data)
{
    const std::vector<Span> spans = Spans(data);
    QList<QByteArray> lines;
    lines.reserve(static_cast<qsizetype>(spans.size()));
    for (const Span& s : spans)
        lines.append(data.mid(s.start, s.length));
    return lines;
}
