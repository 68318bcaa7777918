#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Windows-1252 text at the edge of the files the program shares with its older builds
// (cards, key files, language packs, dictionaries, recipe lists).
// The five bytes that code page leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) map to the
// C1 controls of the same value, so every byte sequence decodes and encodes back unchanged.
class Cp1252Codec {
public:
    static QString Decode(const QByteArray& bytes);
    // The character one byte stands for.
    static char16_t CodePoint(unsigned char byte);
    // Characters Windows-1252 cannot hold make ok false and are written as '?'.
    static QByteArray Encode(const QString& text, bool* ok = nullptr);
    static bool CanEncode(const QString& text);
    // The first character of text that Windows-1252 cannot hold, or a null QChar.
    static QChar FirstUnencodable(const QString& text);
    // A control character (C0, DEL or C1): no field of the program's files holds one.
    static bool IsControl(QChar c)
    {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7F && u < 0xA0);
    }
    // A byte a line of text holds: TAB and every character, not a line end, another control
    // character, DEL or one of the five undefined bytes.
    static constexpr bool IsLineTextByte(std::uint8_t b)
    {
        return (b >= 0x20 || b == '\t') && b != 0x7F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D;
    }
};
