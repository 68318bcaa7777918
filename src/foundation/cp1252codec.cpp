/*
 * Converts between Windows-1252 bytes and QString, one character per byte each way. Bytes
 * 0x80..0x9F go through kHigh and every other byte maps to the code point of the same value.
 * ByteFor is the reverse lookup that Encode, CanEncode and FirstUnencodable share.
 */
#include "foundation/cp1252codec.h"

#include <array>

namespace {

// Code points of bytes 0x80..0x9F; the undefined ones keep their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int ByteFor(char16_t c)
{
    // For example, U+00E9 becomes byte 0xE9 unchanged.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // A linear search of the 32 entries gives byte 0x80 + i.
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return static_cast<int>(0x80 + i);
    // -1 marks a character no byte stands for.
    return -1;
}

} // namespace

char16_t Cp1252Codec::CodePoint(unsigned char byte)
{
    // Bytes outside 0x80..0x9F stand for the code point of the same value.
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char16_t{byte};
}

QString Cp1252Codec::Decode(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes)
        out.append(QChar(CodePoint(static_cast<unsigned char>(ch))));
    return out;
}

QByteArray Cp1252Codec::Encode(const QString& text, bool* ok)
{
    QByteArray out;
    out.reserve(text.size());
    bool all = true;
    for (QChar c : text) {
        const int b = ByteFor(c.unicode());
        if (b < 0) {
            all = false;
            // Writing '?' keeps one byte per character, so out is always as long as text.
            out.append('?');
        } else {
            out.append(static_cast<char>(b));
        }
    }
    if (ok)
        *ok = all;
    return out;
}

bool Cp1252Codec::CanEncode(const QString& text)
{
    return FirstUnencodable(text).isNull();
}

QChar Cp1252Codec::FirstUnencodable(const QString& text)
{
    for (QChar c : text)
        if (ByteFor(c.unicode()) < 0)
            return c;
    return QChar();
}
