#pragma once

#include <QByteArray>
#include <QList>

// Splits file bytes into lines: CR LF, a lone LF or a lone CR ends a line; a last line
// without an end counts, an end at the very end adds no empty line.
class TextLines {
public:
    static QList<QByteArray> Split(const QByteArray& data);
};
