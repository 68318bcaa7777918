#pragma once

#include "app/messages.h"
#include "crypto/securebytes.h"
#include "files/encryptedfile.h"
#include "files/programtree.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class FilePacker;

// One encryption or decryption run over the ticked entries of the file list, file by file in
// list order, stopping at the first failure. The password is taken once, at the start, and the
// key block derived once for the whole run. A source is removed only after its ".Criptato" is
// fully written and checked; an encrypted file only after what it holds is back on disk.
// A file of the program's own folder stops the run before it is touched, whatever put it in the
// list. Runs on a worker: it touches only files and its own ciphers, and tells its progress through
// the callbacks (called on the worker's thread).
class FileRun {
public:
    enum class Kind { Encrypt, Decrypt };

    struct Item {
        int row = 0;         // the entry's row in the list
        QString path;        // the source (Encrypt) or the ".Criptato" file (Decrypt)
        bool packed = false; // packed into a ZIP first (Encrypt) / holds a packed file (Decrypt)
    };

    struct Request {
        Kind kind = Kind::Encrypt;
        QList<Item> items;
        SecureBytes password;       // Windows-1252 bytes
        int cipherNumber = 0;       // Encrypt: 0 AES, 1 Twofish, 2 Blowfish (others AES)
        bool replace = false;       // the user agreed to replace outputs that exist
        int levelSetting = 0;       // the packing level setting (0 best, 1 fastest, 2 normal, 3 none)
        ProgramTree program;        // the program's folder: nothing under it is touched
    };

    struct Progress {
        std::function<void(int itemIndex)> onFileStart;
        std::function<void(qint64 bytesDone, qint64 bytesTotal)> onBytes;
        std::function<void(int itemIndex)> onFileDone;
    };

    struct Outcome {
        QList<int> doneRows;            // rows finished, in order
        FileStep stop = FileStep::Done; // Done when every item was finished
        int stopRow = -1;               // the row the run stopped at
        QString stopPath;
    };

    // The name a packed source gets before ".Criptato".
    static QString PackedSuffix() { return QStringLiteral(".hkj"); }
    // Packed archives are unpacked in memory: larger ones are refused as damaged.
    static constexpr qint64 kPackedLimit = qint64(1) << 30;

    // The packer is needed only for packed items (a null one refuses them as CannotOpenInput).
    static Outcome Run(const Request& request, FilePacker* packer, const Progress& progress,
                       const std::atomic<bool>* cancel);

    // The message that tells how a run ended (Done: the selection was encrypted or decrypted).
    // A wrong password after some file was decrypted asks for the password of the others.
    // Nothing for a run the user stopped, nor for one stopped at a file of the program (the
    // window tells that in words of its own).
    static std::optional<Messages::Id> MessageFor(Kind kind, const Outcome& outcome);

    // Every output the run would write that is there already (asked about before the run).
    static QStringList ExistingOutputs(Kind kind, const QList<Item>& items);
    static QString OutputOf(Kind kind, const Item& item);
};
