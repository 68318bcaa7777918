#pragma once

#include "crypto/securebytes.h"

#include <QString>

#include <optional>

// Packs one file into a ZIP archive in memory before it is encrypted, and unpacks it again.
// An archive from outside is trusted only as far as it holds exactly one regular file under a
// bare name: anything else is refused and nothing is written.
class FilePacker {
public:
    virtual ~FilePacker() = default;

    enum class Unpacked {
        Done,
        NotOurs,        // not an archive of one regular file with a bare name, or unreadable
        OutputExists,   // the file is there already and may not be replaced
        CannotWrite,
    };

    // The archive (in wiped memory) of the file at path, its entry named by the file's bare
    // name and holding its permission bits; nothing when the file cannot be read. levelSetting:
    // the configuration's level (0 best, 1 fastest, 2 normal, 3 none).
    virtual std::optional<SecureBytes> Pack(const QString& path, int levelSetting) = 0;
    // Writes the one entry of `archive` into folder (atomically) with the permission bits it
    // stores, within `within` (those of the file the archive came from) and less the creation
    // mask; mode 0600 when it stores none. `written` gets its path when it was written.
    virtual Unpacked Unpack(const SecureBytes& archive, const QString& folder, bool replace, QString* written,
                            unsigned within) = 0;
};
