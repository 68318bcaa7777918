/*
 * Tests the whole-file writes of AtomicFile. A write that is killed, or whose callback returns
 * false, leaves the old contents whole, and the next write of the same file removes the
 * temporaries named after that file. A symbolic link stays a link while its target is written. An
 * existing file keeps its mode, and a read-only one is refused with its cause. Each errno value
 * maps to a FileCause, which Describe turns into a message. Some cases fork and kill a child, and
 * one mounts a small tmpfs when the process is allowed to.
 */
#include "foundation/atomicfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns the marker "<missing>" when the file cannot be opened, so a comparison against expected
// contents fails visibly instead of matching an empty array.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList Names(const QString& folder)
{
    // Hidden entries are listed too, since the temporaries start with a dot; sorting by name gives
    // lists a fixed order to compare.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A write of path killed in the middle, as a crash or a power cut would stop it.
void InterruptedWrite(const QString& path)
{
    // The write runs in a forked child so that SIGKILL ends only the child, and the test process
    // then sees on disk what a crash in mid-write leaves.
    const pid_t child = ::fork();
    if (child == 0) {
        AtomicFile::Stream(path, AtomicFile::Access::Private, [](QIODevice& out) {
            out.write("half of a new ca");
            // Pushes the partial bytes out of Qt's buffer into the temporary before the kill, so
            // the interrupted file really holds data; the cast relies on Stream handing a file
            // device to the callback.
            static_cast<QFileDevice&>(out).flush();
            ::raise(SIGKILL);
            // Not reached after the kill; it is there because the callback must return a bool.
            return true;
        });
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // WIFSIGNALED confirms the child died of the signal and did not reach _exit(0), which would
    // mean the write went on past the kill.
    ASSERT_TRUE(WIFSIGNALED(status));
}

TEST(AtomicFile, AStrayOfAnInterruptedWriteGoesWithTheNextWriteOfTheSameFile)
{
    QTemporaryDir dir;
    const QString card = dir.filePath(QStringLiteral("card.tlq"));
    ASSERT_TRUE(AtomicFile::Write(card, QByteArray("first"), AtomicFile::Access::Private));
    // Interrupted writes of card.tlq and of other.tlq; the names made by hand below add strays
    // even where the killed writes left none, plus near-misses with no leading dot or too long a
    // tail.
    InterruptedWrite(card);
    InterruptedWrite(dir.filePath(QStringLiteral("other.tlq")));
    // Where the file system has unnamed temporary files a killed write leaves nothing behind;
    // elsewhere it leaves a named one like these.
    // Files of the user that only look alike stay.
    for (const char* name : {".card.tlq.norvella-Zz9Yy8", ".other.tlq.norvella-Qq1Ww2", "card.tlq.backup",
                             ".card.tlq.norvella-toolong", "card.tlq.norvella-Ab12Cd"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList before = Names(dir.path());
    // Two of the hand-made names already carry this prefix, so the check holds whichever kind of
    // temporary the killed writes used.
    ASSERT_GE(before.filter(QStringLiteral(".card.tlq.norvella-")).size(), 2);
    EXPECT_EQ(ReadAll(card), QByteArray("first")) << "the old file is whole";

    ASSERT_TRUE(AtomicFile::Write(card, QByteArray("second"), AtomicFile::Access::Private));
    EXPECT_EQ(ReadAll(card), QByteArray("second"));
    const QStringList after = Names(dir.path());
    // Only the exact shape counts as a stray of card.tlq: a dot, the file name, the fixed infix
    // and six letters or digits. After the second write none of that shape is left.
    EXPECT_EQ(after.filter(QRegularExpression(QStringLiteral("^\\.card\\.tlq\\.norvella-[A-Za-z0-9]{6}$"))), QStringList{});
    EXPECT_TRUE(after.contains(QStringLiteral(".other.tlq.norvella-Qq1Ww2"))) << "another file's stray is left to its own next write";
    for (const char* name : {"card.tlq.backup", ".card.tlq.norvella-toolong", "card.tlq.norvella-Ab12Cd"})
        EXPECT_TRUE(after.contains(QString::fromLatin1(name))) << name;
}

TEST(AtomicFile, ALinkIsKeptAndItsTargetWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("real"))));
    const QString target = dir.filePath(QStringLiteral("real/card.tlq"));
    const QString link = dir.filePath(QStringLiteral("card.tlq"));
    ASSERT_TRUE(AtomicFile::Write(target, QByteArray("old"), AtomicFile::Access::Private));
    ASSERT_TRUE(QFile::link(target, link));

    // Writing through the link must write the file it points to and leave the link itself in
    // place.
    ASSERT_TRUE(AtomicFile::Write(link, QByteArray("new"), AtomicFile::Access::Private));
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link is still a link";
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    EXPECT_EQ(ReadAll(target), QByteArray("new"));
    // (Qt adds the User flags, the same bits seen as the current user's.)
    EXPECT_EQ(QFileInfo(target).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Only the link and the folder remain, and the folder holds only the target, so no temporary
    // is left beside either.
    EXPECT_EQ(Names(dir.path()), (QStringList{QStringLiteral("card.tlq"), QStringLiteral("real")}));
    EXPECT_EQ(Names(dir.filePath(QStringLiteral("real"))), QStringList{QStringLiteral("card.tlq")});

    // A link to a card that is not there yet makes the card where the link points.
    const QString dangling = dir.filePath(QStringLiteral("new.tlq"));
    // The link is made before its target exists, so it dangles until the write.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("real/new.tlq")), dangling));
    ASSERT_TRUE(AtomicFile::Write(dangling, QByteArray("made"), AtomicFile::Access::Private));
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("real/new.tlq"))), QByteArray("made"));
}

TEST(AtomicFile, AWriteThatFailsLeavesTheOldFileAndNoTemporary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Norvella.ini"));
    ASSERT_TRUE(AtomicFile::Write(path, QByteArray("kept"), AtomicFile::Access::Private));
    QString error;
    // The callback writes and then returns false, which makes Stream report failure. The old
    // contents stay, and the folder holds nothing but the original file.
    EXPECT_FALSE(AtomicFile::Stream(path, AtomicFile::Access::Private, [](QIODevice& out) {
        out.write("partial");
        return false;
    }, &error));
    EXPECT_EQ(ReadAll(path), QByteArray("kept"));
    EXPECT_EQ(Names(dir.path()), QStringList{QStringLiteral("Norvella.ini")});

    // A folder stands where the file should be, so Write fails and fills in the error text.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("folder.ini"))));
    EXPECT_FALSE(AtomicFile::Write(dir.filePath(QStringLiteral("folder.ini")), QByteArray("x"), AtomicFile::Access::Private, &error));
    EXPECT_FALSE(error.isEmpty());
    // SyncFolder succeeds on an existing folder and fails on a missing one.
    EXPECT_TRUE(AtomicFile::SyncFolder(dir.path()));
    EXPECT_FALSE(AtomicFile::SyncFolder(dir.filePath(QStringLiteral("missing"))));
}

// An existing file keeps its mode; one its owner made read-only is not replaced, and the
// refusal says so.
TEST(AtomicFile, AnExistingFileKeepsItsModeAndAReadOnlyOneIsRefused)
{
    struct Case {
        mode_t before;
        bool written;
        mode_t after;
    };
    // Modes with the owner's write bit are written and keep their bits, e.g. 0640 stays 0640 with
    // "new". Modes without that bit are refused with FileCause::ReadOnly, e.g. 0444 keeps "old".
    const Case cases[] = {
        {0600, true, 0600},
        {0640, true, 0640},
        {0400, false, 0400},
        {0444, false, 0444},
    };
    QTemporaryDir dir;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.before);
        // Each mode gets its own file named by the mode in octal, e.g. card640.tlq for 0640.
        const QString path = dir.filePath(QStringLiteral("card%1.tlq").arg(k.before, 0, 8));
        ASSERT_TRUE(AtomicFile::Write(path, QByteArray("old"), AtomicFile::Access::Private));
        // chmod runs after the first write, because that write creates the file private.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), k.before), 0);
        QString error;
        FileCause cause = FileCause::Other;
        EXPECT_EQ(AtomicFile::Write(path, QByteArray("new"), AtomicFile::Access::Private, &error, &cause), k.written);
        EXPECT_EQ(ReadAll(path), k.written ? QByteArray("new") : QByteArray("old"));
        EXPECT_EQ(cause, k.written ? FileCause::None : FileCause::ReadOnly);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits of st_mode.
        EXPECT_EQ(info.st_mode & 07777, k.after);
    }
    // A new file is private.
    const QString fresh = dir.filePath(QStringLiteral("fresh.tlq"));
    ASSERT_TRUE(AtomicFile::Write(fresh, QByteArray("x"), AtomicFile::Access::Private));
    EXPECT_EQ(QFileInfo(fresh).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The causes a message names after the file, in Italian.
TEST(AtomicFile, FailuresCarryTheirCause)
{
    // ENOSPC and EDQUOT both count as a full disk. An errno with no cause of its own, such as EIO,
    // falls to Other.
    const std::pair<int, FileCause> causes[] = {
        {ENOSPC, FileCause::DiskFull},         {EDQUOT, FileCause::DiskFull},
        {EACCES, FileCause::PermissionDenied}, {EROFS, FileCause::ReadOnly},
        {ENOENT, FileCause::NotFound},         {EISDIR, FileCause::NotRegularFile},
        {EFBIG, FileCause::TooLarge},          {EIO, FileCause::Other},
    };
    for (const auto& [error, cause] : causes)
        EXPECT_EQ(FileCauses::FromErrno(error), cause) << error;
    EXPECT_EQ(FileCauses::Describe(QStringLiteral("/schede/a.tlq"), FileCause::DiskFull),
              QStringLiteral("/schede/a.tlq: il disco è pieno"));
    // With Other, the system message given is used after the path; None gives an empty text.
    EXPECT_EQ(FileCauses::Describe(QStringLiteral("a"), FileCause::Other, QStringLiteral("I/O error")),
              QStringLiteral("a: I/O error"));
    EXPECT_TRUE(FileCauses::Describe(QStringLiteral("a"), FileCause::None).isEmpty());

    QTemporaryDir dir;
    QString error;
    FileCause cause = FileCause::None;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("folder.tlq"))));
    // Writing over a folder is refused with NotRegularFile.
    EXPECT_FALSE(AtomicFile::Write(dir.filePath(QStringLiteral("folder.tlq")), QByteArray("x"),
                                   AtomicFile::Access::Private, &error, &cause));
    EXPECT_EQ(cause, FileCause::NotRegularFile);

    // A real full disk: a small memory file system, where this process may mount one.
    const QByteArray small = QFile::encodeName(dir.filePath(QStringLiteral("small")));
    ASSERT_TRUE(QDir().mkpath(QString::fromLocal8Bit(small)));
    // Mounting can be refused to an unprivileged process, and then the test is skipped instead of
    // failed. The 16 KiB tmpfs takes the small first write but not the 64 KiB one.
    if (::mount("tmpfs", small.constData(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "no file system can be mounted here";
    const QString path = QString::fromLocal8Bit(small) + QStringLiteral("/card.tlq");
    EXPECT_TRUE(AtomicFile::Write(path, QByteArray("old"), AtomicFile::Access::Private));
    EXPECT_FALSE(AtomicFile::Write(path, QByteArray(64 * 1024, 'x'), AtomicFile::Access::Private, &error, &cause));
    EXPECT_EQ(cause, FileCause::DiskFull) << error.toStdString();
    // The write that ran out of space left the earlier contents whole.
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
    ::umount(small.constData());
}

} // namespace
