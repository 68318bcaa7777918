/*
 * Tests how FileList builds its list of files to encrypt or decrypt, how FolderSearch walks a
 * folder and hands back batches of found files, and how ProgramTree recognises the program's own
 * folder. The FileList tests feed paths through AddChosen, AddDropped and AddHandedOver, then
 * check the resulting kind, names, pack flags and folders. The search tests run a real QEventLoop
 * until FolderSearch emits finished, and feed each found batch to FileList::AddFound. Each test
 * writes its files into its own FilesFolder, a QTemporaryDir that is removed with it.
 */
#include "files/filelist.h"
#include "files/foldersearch.h"
#include "files/programtree.h"

#include "files/filesfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QTimer>

namespace {

// Collects the entry names in list order, so a test can compare the whole list with one
// QStringList.
QStringList Names(const FileList& list)
{
    QStringList names;
    for (const FileList::Entry& e : list.Entries())
        names << e.name;
    return names;
}

TEST(FileList, SizesAndPackFlags)
{
    const struct {
        qint64 size;
        const char* c;
        const char* italian;
    } sizes[] = {{0, "0Kb", "0Kb"}, {2048, "2Kb", "2Kb"}, {2049, "2.001Kb", "2,001Kb"}, {1536, "1.500Kb", "1,500Kb"}};
    for (const auto& s : sizes) {
        EXPECT_EQ(FileList::SizeText(s.size, QLocale::c()), QString::fromLatin1(s.c));
        EXPECT_EQ(FileList::SizeText(s.size, QLocale(QLocale::Italian)), QString::fromLatin1(s.italian));
    }

    FilesFolder folder;
    FileList list;
    // With a 2 Kb limit, a file of exactly 2048 bytes is packed and one of 2049 bytes is not, so
    // the limit is inclusive.
    list.SetPackLimitKb(2);
    const QString atLimit = folder.Write(QStringLiteral("limit"), FilesFolder::Pattern(2048));
    const QString above = folder.Write(QStringLiteral("above"), FilesFolder::Pattern(2049));
    ASSERT_TRUE(list.AddChosen({atLimit, above}, FileList::Kind::Encrypt));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.Entries()[0].packed);
    EXPECT_FALSE(list.Entries()[1].packed);

    const QString packed = folder.Write(QStringLiteral("a.txt.hkj.Criptato"), FilesFolder::Pattern(1 << 20));
    const QString plain = folder.Write(QStringLiteral("a.txt.Criptato"), FilesFolder::Pattern(10));
    // When encrypted files are chosen, the pack flag follows the .hkj part of the name rather than
    // the size: the 1 MiB file is well over the limit yet still marked packed.
    ASSERT_TRUE(list.AddChosen({packed, plain}, FileList::Kind::Decrypt));
    EXPECT_EQ(Names(list), QStringList({"a.txt.hkj.Criptato", "a.txt.Criptato"})); // the other kind went
    EXPECT_TRUE(list.Entries()[0].packed);
    EXPECT_FALSE(list.Entries()[1].packed);
}

// The .tlq card file and Desktop.INI are skipped without setting the kind. Files of the other kind
// are dropped, and a path given twice appears once.
TEST(FileList, TheFirstUsableFileDecidesTheKindAndTheRulesSkipTheRest)
{
    FilesFolder folder;
    const QString enc = folder.Write(QStringLiteral("x.Criptato"), "e");
    const QString enc2 = folder.Write(QStringLiteral("y.Criptato"), "e");
    const QString card = folder.Write(QStringLiteral("c.tlq"), "c");
    const QString plain = folder.Write(QStringLiteral("p.txt"), "p");
    const QString ini = folder.Write(QStringLiteral("Desktop.INI"), "i");
    const struct {
        const char* what;
        QStringList paths;
        FileList::Kind kind;
        QStringList names;
    } cases[] = {
        {"encrypted first", {enc, plain, enc2}, FileList::Kind::Decrypt, {"x.Criptato", "y.Criptato"}},
        {"card first", {card, plain, enc}, FileList::Kind::Encrypt, {"p.txt"}},
        {"folder marks and twins", {ini, plain, plain}, FileList::Kind::Encrypt, {"p.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileList list;
        // AddDropped has no value to return here because no folder was among the paths.
        EXPECT_FALSE(list.AddDropped(c.paths).has_value());
        EXPECT_EQ(list.ListKind(), c.kind);
        EXPECT_EQ(Names(list), c.names);
        // Folders holds absolute paths, so the expected value is built with absolutePath as well.
        EXPECT_EQ(list.Folders(), QStringList({QDir(folder.dir.path()).absolutePath()}));
    }
}

TEST(FileList, AFolderIsHandedBackForASearchAndAnUnreadableChoiceEmptiesTheList)
{
    FilesFolder folder;
    const QString plain = folder.Write(QStringLiteral("p.txt"), "p");
    QDir(folder.dir.path()).mkdir(QStringLiteral("sub"));
    FileList list;
    // A folder among the handed-over paths is returned so it can be searched, and nothing is
    // added, not even the plain file beside it.
    EXPECT_EQ(list.AddHandedOver({folder.Path(QStringLiteral("sub")), plain}), folder.Path(QStringLiteral("sub")));
    EXPECT_TRUE(list.IsEmpty());

    EXPECT_TRUE(list.AddChosen({plain}, FileList::Kind::Encrypt));
    EXPECT_TRUE(list.AddChosen({plain}, FileList::Kind::Encrypt)); // already there: nothing added
    EXPECT_EQ(list.Count(), 1);
    // A path that cannot be read makes AddChosen return false and empties the list, including the
    // entry that was already there.
    EXPECT_FALSE(list.AddChosen({folder.Path(QStringLiteral("gone.txt"))}, FileList::Kind::Encrypt));
    EXPECT_TRUE(list.IsEmpty());
}

TEST(FolderSearch, TenThousandFilesArriveInBatchesWhileTheEventLoopTurns)
{
    FilesFolder folder;
    QDir(folder.dir.path()).mkpath(QStringLiteral("a/b"));
    // Files alternate between a and a/b. The card file and the encrypted file below must be left
    // out of an Encrypt list, so exactly 10000 entries are expected.
    for (int i = 0; i < 10000; ++i)
        folder.Write(QStringLiteral("%1/f%2.txt").arg(i % 2 ? QStringLiteral("a") : QStringLiteral("a/b")).arg(i), "x");
    folder.Write(QStringLiteral("a/card.tlq"), "c");
    folder.Write(QStringLiteral("a/old.Criptato"), "c");

    FileList list;
    list.BeginSearch(folder.dir.path(), FileList::Kind::Encrypt);
    FolderSearch search;
    int batches = 0;
    int ticks = 0;
    // Counts the batches that arrived after at least one timer tick since the previous batch. A
    // value above zero shows the search returns to the event loop between batches.
    int ticksBetweenBatches = 0;
    int lastTicks = 0;
    QObject::connect(&search, &FolderSearch::found, [&](const QList<FoundFile>& batch) {
        ++batches;
        if (ticks > lastTicks)
            ++ticksBetweenBatches;
        lastTicks = ticks;
        list.AddFound(batch);
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    // A zero-interval timer fires whenever the event loop has no other events to handle, so ticks
    // only advance when control returns to the loop.
    tick.start(0);
    QEventLoop loop;
    QObject::connect(&search, &FolderSearch::finished, &loop, &QEventLoop::quit);
    // Passing false lists files of every kind; the next test passes true to list only encrypted
    // files.
    ASSERT_TRUE(search.Start(folder.dir.path(), false));
    loop.exec();
    EXPECT_EQ(list.Count(), 10000);
    EXPECT_GT(batches, 1);
    // Other events ran while the batches came in: the window is never frozen by a search.
    EXPECT_GT(ticksBetweenBatches, 0);
    EXPECT_FALSE(search.Running());
}

TEST(FolderSearch, EncryptedOnlyAndStop)
{
    FilesFolder folder;
    folder.Write(QStringLiteral("a.Criptato"), "x");
    folder.Write(QStringLiteral("b.criptato"), "x");
    folder.Write(QStringLiteral("c.txt"), "x");
    FolderSearch search;
    QStringList found;
    QObject::connect(&search, &FolderSearch::found, [&](const QList<FoundFile>& batch) {
        for (const FoundFile& f : batch)
            found << QFileInfo(f.path).fileName();
    });
    QEventLoop loop;
    // Starts as true, so the later check that it is false shows that finished really reported a
    // search that ran to its end.
    bool stopped = true;
    QObject::connect(&search, &FolderSearch::finished, [&](bool s) {
        stopped = s;
        loop.quit();
    });
    ASSERT_TRUE(search.Start(folder.dir.path(), true));
    loop.exec();
    // Only a.Criptato is found: b.criptato, whose suffix differs only in case, is not listed.
    EXPECT_EQ(found, QStringList({"a.Criptato"}));
    EXPECT_FALSE(stopped);

    ASSERT_TRUE(search.Start(folder.dir.path(), false));
    // Stop is called right after Start, before the loop turns, and finished still arrives, this
    // time with true.
    search.Stop();
    loop.exec();
    EXPECT_TRUE(stopped);
}

// The program folder is recognised however a path names it, and only it: a sibling whose name
// begins with the program folder's is not inside it.
TEST(ProgramTree, RecognisesTheProgramFolderThroughLinksDotsAndSeparators)
{
    FilesFolder top;
    QDir(top.dir.path()).mkpath(QStringLiteral("Norvella/Schede"));
    QDir(top.dir.path()).mkpath(QStringLiteral("Norvella2"));
    QDir(top.dir.path()).mkpath(QStringLiteral("altro"));
    top.Write(QStringLiteral("Norvella/Norvella.ini"), "x");
    // One link points at the program folder and another at a file inside it, so Holds has to
    // resolve links to return the expected answers.
    QFile::link(top.Path(QStringLiteral("Norvella")), top.Path(QStringLiteral("collegamento")));
    QFile::link(top.Path(QStringLiteral("Norvella/Norvella.ini")), top.Path(QStringLiteral("altro/ini")));
    // The tree is built from a path with ".." and a trailing separator, and must still name the
    // program folder itself.
    const ProgramTree tree(top.Path(QStringLiteral("altro/../Norvella/")));
    const struct {
        const char* path;
        bool holds;
        bool inside;  // the path holds the program folder
    } cases[] = {
        {"Norvella", true, true},
        {"Norvella/", true, true},
        {"Norvella/Norvella.ini", true, false},
        {"Norvella/Schede/../Updater", true, false},   // not there (yet)
        {"collegamento/Norvella.ini", true, false},
        {"altro/ini", true, false},                      // a link to a program file
        {"Norvella2", false, false},
        {"Norvella2/../Norvella/Schede", true, false},
        {"altro", false, false},
        {"", false, true},                               // the folder of the whole layout
        {"altro/..", false, true},
    };
    for (const auto& c : cases) {
        const QString path = top.Path(QString::fromLatin1(c.path));
        EXPECT_EQ(tree.Holds(path), c.holds) << c.path;
        EXPECT_EQ(tree.Inside(path), c.inside) << c.path;
    }
    // A default-built tree holds nothing.
    EXPECT_FALSE(ProgramTree().Holds(top.Path(QStringLiteral("Norvella"))));
}

TEST(FolderSearch, SystemTreesAndTheProgramFolderAreRefused)
{
    FilesFolder program;
    QDir(program.dir.path()).mkdir(QStringLiteral("Schede"));
    FilesFolder other;
    const struct {
        QString folder;
        bool refused;
    } cases[] = {
        {QStringLiteral("/"), true},
        {QStringLiteral("/usr"), true},
        {QStringLiteral("/etc/ssl"), true},
        {QStringLiteral("/run"), true},
        {program.dir.path(), true},
        {program.Path(QStringLiteral("Schede")), true},
        {other.dir.path(), false},
        {QStringLiteral("/nonexistent-folder"), true},
    };
    // Refused turns away the root, system trees, the program folder and anything inside it, and a
    // folder that does not exist. Only the ordinary temporary folder is accepted.
    for (const auto& c : cases)
        EXPECT_EQ(FolderSearch::Refused(c.folder, program.dir.path()), c.refused) << c.folder.toStdString();
}

} // namespace
