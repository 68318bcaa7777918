/*
 * Helpers for the crypto tests turn spaced hex text into byte vectors, render bytes as upper-case
 * hex to match the tests' constants, and build repeatable byte patterns.
 */
#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes FromHex(const char* hex)
{
    const QByteArray raw = QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
    return Bytes(raw.begin(), raw.end());
}

inline std::string ToHex(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).toHex().toUpper().toStdString();
}

template <typename Container>
std::string ToHex(const Container& c)
{
    return ToHex(reinterpret_cast<const std::uint8_t*>(c.data()), static_cast<std::size_t>(c.size()));
}

// Deterministic test pattern: byte i = (i * 7 + seed) mod 256.
inline Bytes Pattern(std::size_t size, std::uint8_t seed = 3)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + seed);
    return b;
}
