#pragma once

#include "crypto/randomsource.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// The passwords users and other writers put in cards, as the session-key check meets them.
enum class PasswordKind {
    TypedAscii,   // printable ASCII: what users type and generators make
    TypedItalian, // an Italian keyboard: letters, digits, punctuation and some of àèéìòù€£
    Windows1252,  // any character Windows-1252 defines (printable ASCII and its upper half)
    AnyBytes,     // any byte value at all
};

inline constexpr std::array<PasswordKind, 4> kPasswordKinds = {PasswordKind::TypedAscii, PasswordKind::TypedItalian,
                                                               PasswordKind::Windows1252, PasswordKind::AnyBytes};

inline const char* PasswordKindName(PasswordKind kind)
{
    switch (kind) {
    case PasswordKind::TypedAscii:
        return "typed ASCII";
    case PasswordKind::TypedItalian:
        return "typed Italian";
    case PasswordKind::Windows1252:
        return "any Windows-1252";
    case PasswordKind::AnyBytes:
        return "random bytes";
    }
    return "";
}

// The characters an Italian keyboard types (Windows-1252): letters, digits, the ASCII
// punctuation and à è é ì ò ù € £.
inline const QByteArray& ItalianKeys()
{
    static const QByteArray keys = [] {
        QByteArray k;
        for (int b = 0x21; b <= 0x7E; ++b)
            k += static_cast<char>(b);
        k += "\xe0\xe8\xe9\xec\xf2\xf9\x80\xa3";
        return k;
    }();
    return keys;
}

inline bool Windows1252Defines(int b)
{
    return (b >= 0x20 && b <= 0x7E) || (b >= 0x80 && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D);
}

inline QByteArray DrawPassword(RandomSource& random, PasswordKind kind, int length)
{
    QByteArray out;
    while (out.size() < length) {
        switch (kind) {
        case PasswordKind::TypedAscii:
            out += static_cast<char>(0x20 + random.Below(95));
            break;
        case PasswordKind::TypedItalian:
            out += ItalianKeys().at(static_cast<qsizetype>(random.Below(static_cast<std::uint32_t>(ItalianKeys().size()))));
            break;
        case PasswordKind::Windows1252: {
            const int b = static_cast<int>(random.Below(256));
            if (Windows1252Defines(b))
                out += static_cast<char>(b);
            break;
        }
        case PasswordKind::AnyBytes:
            out += static_cast<char>(random.Below(256));
            break;
        }
    }
    return out;
}

// The table of sound cards: every kind of password x the three ciphers x 1, 2, 3 and 16
// passwords x every length from 0 to 40, each card's passwords drawn from random. visit gets
// the card's kind, cipher, passwords and a name for messages.
template <typename Visit>
void ForEachTableCard(RandomSource& random, Visit visit)
{
    for (const PasswordKind kind : kPasswordKinds) {
        for (int cipher = 0; cipher < 3; ++cipher) {
            for (const int count : {1, 2, 3, 16}) {
                for (int length = 0; length <= 40; ++length) {
                    QList<QByteArray> passwords;
                    for (int i = 0; i < count; ++i)
                        passwords.append(DrawPassword(random, kind, length));
                    const QString name = QStringLiteral("%1, cipher %2, %3 x %4")
                                             .arg(QLatin1String(PasswordKindName(kind)))
                                             .arg(cipher)
                                             .arg(count)
                                             .arg(length);
                    visit(kind, cipher, passwords, name);
                }
            }
        }
    }
}

// How many cards that table holds.
inline constexpr int kTableCards = 4 * 3 * 4 * 41;
