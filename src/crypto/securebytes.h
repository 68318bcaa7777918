#pragma once

#include <botan/secmem.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <string_view>

// Bytes that may hold a secret: wiped when freed.
using SecureBytes = Botan::secure_vector<std::uint8_t>;
// Read-only view of bytes, whatever holds them.
using ByteView = std::span<const std::uint8_t>;

inline ByteView AsBytes(const QByteArray& a)
{
    return {reinterpret_cast<const std::uint8_t*>(a.constData()), static_cast<std::size_t>(a.size())};
}
inline ByteView AsBytes(std::string_view s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
inline ByteView AsBytes(const SecureBytes& v) { return {v.data(), v.size()}; }

inline SecureBytes ToSecure(ByteView v) { return SecureBytes(v.begin(), v.end()); }

// Overwrites a buffer that held a secret (QByteArray/QString copies made at an edge).
void SecureWipe(QByteArray& a);
void SecureWipe(QString& s);
