#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <vector>

// Splits file bytes into lines: CR LF, a lone LF or a lone CR ends a line; a last line
// without an end counts, an end at the very end adds no empty line.
class TextLines {
public:
    // Where a line lies in the bytes, its end left out.
    struct Span {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
    };

    static QList<QByteArray> Split(const QByteArray& data);
    // The same lines as places in data, without copying them (data below 4 GiB).
    static std::vector<Span> Spans(const QByteArray& data);
};
