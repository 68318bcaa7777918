/*
 * Tests FileRun, which encrypts or decrypts a list of items in order and reports how the run ended
 * in an Outcome: the step it stopped on, the rows done and the row it stopped at. MessageFor maps
 * that outcome to a message, or to none. Runs go through FileRun::Run with an optional packer,
 * Progress callbacks and a cancel flag, and packed items are handed to the packer. The file
 * replaces the C library's opendir for the whole test program, so a test can count how often each
 * folder is listed during a run. The permission test changes the process umask while it runs.
 */
#include "files/filerun.h"
#include "files/zipfilepacker.h"

#include "files/filesfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

namespace {

// How often each folder was opened for listing (every folder listing of the program ends in
// opendir), counted while `counting` is on.
QMutex looksLock;
// Keyed by the exact path bytes passed to opendir, so tests look paths up with QFile::encodeName.
QHash<QByteArray, int> looks;
// Off by default, so folder listings made by the fixtures and by other tests are not counted.
bool counting = false;

} // namespace

// Because this is defined with C linkage in the program, it takes the place of the library's
// opendir for every caller. It finds the next definition with dlsym(RTLD_NEXT), counts the call
// under the lock, and then forwards the call unchanged.
extern "C" DIR* opendir(const char* name)
{
    using Real = DIR* (*)(const char*);
    // Looked up only on the first call; a function-local static is initialised once, even when
    // several threads call at the same time.
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "opendir"));
    {
        // The lock keeps the flag and the counts consistent if folders are listed from more than
        // one thread.
        const QMutexLocker hold(&looksLock);
        if (counting)
            ++looks[QByteArray(name)];
    }
    return real(name);
}

namespace {

// Each item's row is its index in paths (0, 1, 2 and so on), and no item is packed. The cipher
// argument sets the request's cipher number.
FileRun::Request Encryption(const QStringList& paths, std::string_view password, int cipher = 0)
{
    FileRun::Request r;
    r.kind = FileRun::Kind::Encrypt;
    for (int i = 0; i < paths.size(); ++i)
        r.items << FileRun::Item{i, paths[i], false};
    r.password = FilePassword(password);
    r.cipherNumber = cipher;
    return r;
}

FileRun::Request Decryption(const QStringList& paths, std::string_view password)
{
    // Same items and password as an encryption; only the kind changes.
    FileRun::Request r = Encryption(paths, password);
    r.kind = FileRun::Kind::Decrypt;
    return r;
}

// Gives the output names of an unpacked encryption: each path with .Criptato appended.
QStringList Encrypted(const QStringList& paths)
{
    QStringList out;
    for (const QString& p : paths)
        out << p + QStringLiteral(".Criptato");
    return out;
}

TEST(FileRun, EncryptsEveryItemRemovingEachSourceAndDecryptsThemBack)
{
    FilesFolder folder;
    QStringList paths;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        paths << folder.Write(QString::fromLatin1(name), FilesFolder::Pattern(1000 + paths.size()));
    QList<int> started;
    FileRun::Progress progress;
    progress.onFileStart = [&](int i) { started << i; };
    const FileRun::Outcome enc = FileRun::Run(Encryption(paths, "uno", 1), nullptr, progress, nullptr);
    EXPECT_EQ(enc.stop, FileStep::Done);
    EXPECT_EQ(enc.doneRows, QList<int>({0, 1, 2}));
    // onFileStart is called once for each row, in order.
    EXPECT_EQ(started, QList<int>({0, 1, 2}));
    EXPECT_EQ(FileRun::MessageFor(FileRun::Kind::Encrypt, enc), Messages::Id::SelectionEncrypted);
    EXPECT_EQ(folder.Names(), QStringList({"a.txt.Criptato", "b.txt.Criptato", "c.txt.Criptato"}));

    const FileRun::Outcome dec = FileRun::Run(Decryption(Encrypted(paths), "uno"), nullptr, {}, nullptr);
    EXPECT_EQ(dec.stop, FileStep::Done);
    EXPECT_EQ(FileRun::MessageFor(FileRun::Kind::Decrypt, dec), Messages::Id::SelectionDecrypted);
    EXPECT_EQ(folder.Names(), QStringList({"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(FilesFolder::Read(paths[2]), FilesFolder::Pattern(1002));
}

// Whatever put a file of the program's folder in a run (here by a link to that folder), the run
// stops before it and leaves it and the files after it as they are.
TEST(FileRun, AFileOfTheProgramFolderStopsTheRunUntouched)
{
    FilesFolder folder;
    QDir(folder.dir.path()).mkdir(QStringLiteral("Norvella"));
    QFile::link(folder.Path(QStringLiteral("Norvella")), folder.Path(QStringLiteral("scorciatoia")));
    const QString ini = folder.Write(QStringLiteral("Norvella/Norvella.ini"), "[Norvella]");
    const QStringList paths{folder.Write(QStringLiteral("a.txt"), "a"), folder.Path(QStringLiteral("scorciatoia/Norvella.ini")),
                            folder.Write(QStringLiteral("b.txt"), "b")};
    for (const FileRun::Kind kind : {FileRun::Kind::Encrypt, FileRun::Kind::Decrypt}) {
        FileRun::Request request = kind == FileRun::Kind::Encrypt ? Encryption(paths, "uno")
                                                                  : Decryption(Encrypted(paths), "uno");
        // For decryption, an encrypted twin of the ini file is placed in the program folder, and
        // the run must leave it alone too.
        if (kind == FileRun::Kind::Decrypt)
            folder.Write(QStringLiteral("Norvella/Norvella.ini.Criptato"), "not really");
        // The tree names the real folder while the item reaches the file through the link, so the
        // run has to resolve links to stop here.
        request.program = ProgramTree(folder.Path(QStringLiteral("Norvella")));
        const FileRun::Outcome outcome = FileRun::Run(request, nullptr, {}, nullptr);
        EXPECT_EQ(outcome.stop, FileStep::ProgramFile);
        EXPECT_EQ(outcome.doneRows, QList<int>{0});
        EXPECT_EQ(outcome.stopRow, 1);
        // A stop on a program file gets no message from MessageFor.
        EXPECT_EQ(FileRun::MessageFor(kind, outcome), std::nullopt);
        EXPECT_EQ(FilesFolder::Read(ini), QByteArray("[Norvella]"));
    }
    EXPECT_EQ(QDir(folder.Path(QStringLiteral("Norvella"))).entryList(QDir::Files),
              QStringList({"Norvella.ini", "Norvella.ini.Criptato"}));
    EXPECT_EQ(FilesFolder::Read(folder.Path(QStringLiteral("Norvella/Norvella.ini.Criptato"))), QByteArray("not really"));
    // Across both runs, a.txt was encrypted and then decrypted, and b.txt was never touched.
    EXPECT_EQ(folder.Names(), QStringList({"a.txt", "b.txt"}));
}

TEST(FileRun, AWrongPasswordStopsTheRunWithoutWritingAndTellsWhetherSomeFileWasDone)
{
    FilesFolder folder;
    QStringList paths;
    for (const char* name : {"a", "b", "c"})
        paths << folder.Write(QString::fromLatin1(name), FilesFolder::Pattern(300));
    // a is encrypted under "uno", and b and c under "due".
    ASSERT_EQ(FileRun::Run(Encryption(paths.mid(0, 1), "uno"), nullptr, {}, nullptr).stop, FileStep::Done);
    ASSERT_EQ(FileRun::Run(Encryption(paths.mid(1), "due"), nullptr, {}, nullptr).stop, FileStep::Done);

    // The first file under the other password: nothing is decrypted.
    const FileRun::Outcome first = FileRun::Run(Decryption(Encrypted(paths), "due"), nullptr, {}, nullptr);
    EXPECT_EQ(first.stop, FileStep::WrongPassword);
    EXPECT_EQ(first.stopRow, 0);
    // When no file was done, the message says the password does not match.
    EXPECT_EQ(FileRun::MessageFor(FileRun::Kind::Decrypt, first), Messages::Id::PasswordMismatch);
    EXPECT_EQ(folder.Names(), QStringList({"a.Criptato", "b.Criptato", "c.Criptato"}));

    // A later file: the first is done, the others stay encrypted.
    const FileRun::Outcome later = FileRun::Run(Decryption(Encrypted(paths), "uno"), nullptr, {}, nullptr);
    EXPECT_EQ(later.stop, FileStep::WrongPassword);
    EXPECT_EQ(later.doneRows, QList<int>({0}));
    EXPECT_EQ(later.stopRow, 1);
    // Once a file has been done, the message becomes TypePassword instead of PasswordMismatch.
    EXPECT_EQ(FileRun::MessageFor(FileRun::Kind::Decrypt, later), Messages::Id::TypePassword);
    EXPECT_EQ(folder.Names(), QStringList({"a", "b.Criptato", "c.Criptato"}));
}

TEST(FileRun, AStoppedRunKeepsTheRestAndSaysNothing)
{
    FilesFolder folder;
    const QStringList paths{folder.Write(QStringLiteral("a"), FilesFolder::Pattern(10)),
                            folder.Write(QStringLiteral("b"), FilesFolder::Pattern(10))};
    std::atomic<bool> cancel{false};
    FileRun::Progress progress;
    // The flag is set when the first file is done, so the run checks it between files: a is
    // encrypted and b stays as it was.
    progress.onFileDone = [&](int) { cancel = true; };
    const FileRun::Outcome out = FileRun::Run(Encryption(paths, "pw"), nullptr, progress, &cancel);
    EXPECT_EQ(out.stop, FileStep::Cancelled);
    EXPECT_EQ(out.doneRows, QList<int>({0}));
    EXPECT_FALSE(FileRun::MessageFor(FileRun::Kind::Encrypt, out).has_value());
    EXPECT_EQ(folder.Names(), QStringList({"a.Criptato", "b"}));
}

TEST(FileRun, ExistingOutputsAreFoundBeforeTheRun)
{
    FilesFolder folder;
    const QString a = folder.Write(QStringLiteral("a"), "1");
    const QString b = folder.Write(QStringLiteral("b"), "2");
    folder.Write(QStringLiteral("b.Criptato"), "old");
    folder.Write(QStringLiteral("c"), "old");
    const QList<FileRun::Item> enc{{0, a, false}, {1, b, false}};
    // Only outputs that already exist are listed, and this happens before anything runs. When
    // encrypting, the output is the path plus .Criptato.
    EXPECT_EQ(FileRun::ExistingOutputs(FileRun::Kind::Encrypt, enc), QStringList({b + QStringLiteral(".Criptato")}));
    const QList<FileRun::Item> dec{{0, folder.Path(QStringLiteral("c.Criptato")), false},
                                   {1, folder.Path(QStringLiteral("c.hkj.Criptato")), true}};
    // When decrypting, the output drops .Criptato, and also drops .hkj for a packed item. Both
    // items here would write c, so it is listed twice.
    EXPECT_EQ(FileRun::ExistingOutputs(FileRun::Kind::Decrypt, dec),
              QStringList({folder.Path(QStringLiteral("c")), folder.Path(QStringLiteral("c"))}));
}

// Checks the message for each pair of kind and stop step. CannotWriteOutput gives CannotPerform
// when encrypting but CannotOpenDestination when decrypting, and for WrongPassword the message
// depends on whether some row was done.
TEST(FileRun, EachEndHasItsMessage)
{
    using K = FileRun::Kind;
    using M = Messages::Id;
    const struct {
        K kind;
        FileStep stop;
        bool someDone;
        M message;
    } cases[] = {
        {K::Encrypt, FileStep::CannotOpenInput, false, M::CannotOpenFile},
        {K::Encrypt, FileStep::CannotWriteOutput, true, M::CannotPerform},
        {K::Encrypt, FileStep::OutputExists, false, M::CannotPerform},
        {K::Decrypt, FileStep::CannotWriteOutput, false, M::CannotOpenDestination},
        {K::Decrypt, FileStep::Damaged, false, M::CannotOpenFile},
        {K::Decrypt, FileStep::CannotUnpack, true, M::CannotDecompress},
        {K::Decrypt, FileStep::WrongPassword, false, M::PasswordMismatch},
        {K::Decrypt, FileStep::WrongPassword, true, M::TypePassword},
    };
    for (const auto& c : cases) {
        FileRun::Outcome o;
        o.stop = c.stop;
        if (c.someDone)
            o.doneRows << 0;
        EXPECT_EQ(FileRun::MessageFor(c.kind, o), c.message) << static_cast<int>(c.stop);
    }
}

// Returns the permission, set-id and sticky bits of path, or 0xFFFF when stat fails, so a missing
// file never matches an expected mode.
unsigned ModeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode) & 07777 : 0xFFFFu;
}

// The file-creation mask for as long as it lives.
class CreationMask {
public:
    // umask returns the previous mask, which the destructor puts back.
    explicit CreationMask(mode_t mask) : old_(::umask(mask)) {}
    ~CreationMask() { ::umask(old_); }
    CreationMask(const CreationMask&) = delete;
    CreationMask& operator=(const CreationMask&) = delete;

private:
    mode_t old_;
};

// The encrypted file gets the permission bits of its source and the decrypted file those of the
// encrypted file, packed or not, less the creation mask and never more: never the mode of a
// file an output replaces.
TEST(FileRun, OutputsKeepThePermissionBitsOfTheFileTheyComeFrom)
{
    ZipFilePacker packer(AsBytes(std::string_view("segreto dei file")));
    for (const mode_t mask : {mode_t(022), mode_t(027)}) {
        const CreationMask setMask(mask);
        for (const bool packed : {false, true}) {
            // 04755 has the set-user-id bit, which the expected mode drops because only the 0777
            // bits are kept.
            for (const unsigned mode : {0644u, 0755u, 0600u, 0640u, 0700u, 0444u, 04755u}) {
                SCOPED_TRACE(QStringLiteral("mode %1, mask %2, %3").arg(mode, 0, 8).arg(mask, 0, 8)
                                 .arg(packed ? QStringLiteral("packed") : QStringLiteral("plain")).toStdString());
                FilesFolder folder;
                const QString a = folder.Write(QStringLiteral("a.sh"), FilesFolder::Pattern(5000));
                ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), mode), 0);
                // For example, mode 0755 under mask 027 gives 0755 & ~027 = 0750, and 04755 under
                // mask 022 gives 0755.
                const unsigned expected = mode & 0777 & ~unsigned(mask);
                // An output that replaces a file keeps none of that file's own bits.
                const QString encrypted = a + (packed ? QStringLiteral(".hkj.Criptato") : QStringLiteral(".Criptato"));
                // A stale output with mode 0666 already sits where the encrypted file goes.
                // Because replace is set it is overwritten, and the new file must not take its
                // 0666.
                folder.Write(QFileInfo(encrypted).fileName(), "older");
                ::chmod(QFile::encodeName(encrypted).constData(), 0666);

                FileRun::Request enc = Encryption({a}, "chiave");
                enc.items[0].packed = packed;
                enc.replace = true;
                ASSERT_EQ(FileRun::Run(enc, &packer, {}, nullptr).stop, FileStep::Done);
                EXPECT_EQ(ModeOf(encrypted), expected);

                // In the same way, a stale a.sh with mode 0666 is waiting for the decrypted file.
                folder.Write(QStringLiteral("a.sh"), "older");
                ::chmod(QFile::encodeName(a).constData(), 0666);
                FileRun::Request dec = Decryption({encrypted}, "chiave");
                dec.items[0].packed = packed;
                dec.replace = true;
                ASSERT_EQ(FileRun::Run(dec, &packer, {}, nullptr).stop, FileStep::Done);
                // Only a.sh remains, because decrypting removed the encrypted file.
                EXPECT_EQ(folder.Names(), QStringList{QStringLiteral("a.sh")});
                EXPECT_EQ(ModeOf(a), expected);
                EXPECT_EQ(FilesFolder::Read(a), FilesFolder::Pattern(5000));
            }
        }
    }
}

TEST(FileRun, WhatInterruptedWritesOfItsOutputsLeftGoesWithOneLookPerFolder)
{
    FilesFolder folder;
    ASSERT_TRUE(QDir(folder.dir.path()).mkdir(QStringLiteral("due")));
    QStringList paths;
    for (int i = 0; i < 40; ++i)
        paths << folder.Write(QStringLiteral("f%1").arg(i), "x");
    // Forty files go in the top folder and one in due, so the run writes outputs into two folders.
    paths << folder.Write(QStringLiteral("due/g"), "y");
    // Left by interrupted writes: two of this run's outputs, and one of another file.
    const QString own = QStringLiteral(".f7.Criptato.norvella-Ab12Cd");
    const QString ownThere = QStringLiteral("due/.g.Criptato.norvella-Zz9Yy8");
    const QString other = QStringLiteral(".h.Criptato.norvella-Qq1Ww2");
    // Each stray name is a dot, then an output's name, then a suffix. Two of them match outputs of
    // this run, and the third matches a file that is not in it.
    for (const QString& name : {own, ownThere, other})
        ASSERT_FALSE(folder.Write(name, "half").isEmpty());

    {
        const QMutexLocker hold(&looksLock);
        looks.clear();
        // Counting starts just before the run, so the listings made while writing the fixtures are
        // not included.
        counting = true;
    }
    const FileRun::Outcome enc = FileRun::Run(Encryption(paths, "uno"), nullptr, {}, nullptr);
    {
        const QMutexLocker hold(&looksLock);
        counting = false;
    }
    EXPECT_EQ(enc.stop, FileStep::Done);
    EXPECT_FALSE(QFileInfo::exists(folder.Path(own)));
    EXPECT_FALSE(QFileInfo::exists(folder.Path(ownThere)));
    EXPECT_TRUE(QFileInfo::exists(folder.Path(other))) << "another file's stray is left to its own next write";
    // Forty files in one folder, one in the other: each folder is looked at once.
    EXPECT_EQ(looks.value(QFile::encodeName(folder.dir.path())), 1);
    EXPECT_EQ(looks.value(QFile::encodeName(folder.Path(QStringLiteral("due")))), 1);
}

} // namespace
