#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

// The project's web server and what the program reads from it at start: the bulletin (its
// first line a date, the whole text shown as plain text) and the version file (its first line
// the release date of the latest package). Nothing downloaded is ever run: a newer release only
// offers to start the update program, which checks the package's signature itself.
namespace Bulletin {

// The configuration key of the server's address (https by default) and its default.
inline constexpr const char* kServerKey = "NorvWebServer";
inline constexpr const char* kDefaultServer = "https://www.norvella-software.it";
inline constexpr const char* kBulletinPath = "/download/Norvpro/Contatto.txt";
inline constexpr const char* kVersionPath = "/download/Portable/Aggiorna.txt";
// Only this much of either file is read.
inline constexpr qint64 kMaxBytes = 64 * 1024;

// The server of the configuration file in programFolder (the default when the key is missing);
// an address without a scheme gets https.
QUrl Server(const QString& programFolder);
// An address as the user's browser gets it: "https://" put before one without a scheme.
QUrl WithScheme(const QString& address);
QUrl FileUrl(const QUrl& server, const char* path);

// The bulletin's text: UTF-16 with either byte-order mark, UTF-8 with its mark, otherwise UTF-8
// when the bytes are valid UTF-8 and Windows-1252 when they are not.
QString Decode(const QByteArray& bytes);
// The first line of a text as a date in the fixed formats of the version file; nothing when it
// is not one.
std::optional<QDateTime> FirstLineDate(const QString& text);

// The news tag: "Ready" before the first bulletin, "Letto" once read, "Nuovo" for four days
// from its date (a date in the future counts as new).
enum class Tag { Ready, Read, New };
Tag TagFor(const QDate& bulletinDate, const QDate& today);

} // namespace Bulletin
