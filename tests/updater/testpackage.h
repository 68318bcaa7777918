#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Builds ZIP update packages and Ed25519 signatures for the tests.
class TestPackage
{
public:
    struct Entry
    {
        QString name;
        QByteArray data;
        std::uint32_t unixMode = 0100644;   // 0: no Unix attributes at all
    };

    // The release the tests' program folders are at, and the one their packages bring.
    static constexpr const char* InstalledRelease = "1.0";
    static constexpr const char* NewRelease = "1.1";

    // The package's list of files ("Norvella.manifest", naming release when it is not empty) is
    // added at the end unless withManifest is false or the entries carry one.
    static QByteArray Zip(const QList<Entry>& entries, bool withManifest = true, const QString& release = QLatin1String(NewRelease));

    // Writes the list of the installed program ("Norvella.manifest") into a program folder: these
    // files (relative paths), as they are there now, are the program's own, at this release.
    static void ListInstalled(const QString& folder, const QStringList& files,
                              const QString& release = QLatin1String(InstalledRelease));

    struct KeyPair
    {
        std::vector<std::uint8_t> publicKey;
        std::vector<std::uint8_t> privateKey;   // 32-byte seed
    };
    static KeyPair NewKeyPair();
    // Every entry under a folder (hidden ones too), by its relative path: its kind (a link with
    // its target, a folder, or a file's content digest) and its mode.
    static QMap<QString, QString> Snapshot(const QString& folder);
    static QByteArray Sign(const QByteArray& data, const KeyPair& key);
};
