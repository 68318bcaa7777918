#pragma once

#include <QString>

#include <ostream>

// Readable failure output for texts and text lists. Every test file of this folder includes it,
// so that all of them instantiate gtest's printers the same way.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
