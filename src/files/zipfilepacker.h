#pragma once

#include "files/filepacker.h"

// Packs with the ZIP layer: one entry, the file's bare name, under the archive password (AES-256)
// at the level the settings name.
class ZipFilePacker : public FilePacker {
public:
    explicit ZipFilePacker(ByteView password);

    std::optional<SecureBytes> Pack(const QString& path, int levelSetting) override;
    Unpacked Unpack(const SecureBytes& archive, const QString& folder, bool replace, QString* written,
                    unsigned within) override;

private:
    SecureBytes password_;
};
