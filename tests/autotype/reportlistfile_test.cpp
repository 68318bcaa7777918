/*
 * Checks ReportListFile, which stores reports as scrambled text through TEncodedStream. Each
 * report is a caption line, an "@" line with its image index and one tab-led line per sub-item,
 * each ended by CR LF. Save and Load round-trip lists, and Parse reads plain text. Load refuses
 * malformed, oversized or unreadable files and leaves the list it was given as it was. Save
 * refuses texts the format cannot hold and writes nothing for an empty list, while SameFile tells
 * whether two paths name one file.
 */
#include "autotype/reportlistfile.h"
#include "crypto/tencodedstream.h"

#include "qtprint.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

ListViewItem Report(const QString& site, const QString& texts, const QString& recipe)
{
    return ListViewItem{QStringLiteral(" "), {site, texts, recipe}, ReportListFile::kReportImage};
}

QByteArray ReadRaw(const QString& path)
{
    QFile f(path);
    // A read failure yields a marker that no saved file here holds, so the comparison fails
    // visibly.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class ReportListFileTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(ReportListFileTest, WritesEachReportAsCaptionImageAndSubItemLinesThroughTheEncodedStream)
{
    const QString path = Path("Listastringhe.lst");
    ASSERT_TRUE(ReportListFile::Save(path, {Report("site", "a-b-", "tab-1-")}));
    QByteArray expected(" \r\n@67\r\n\tsite\r\n\ta-b-\r\n\ttab-1-\r\n");
    // The expected bytes are the plain lines with each byte raised by twice the stream's key,
    // wrapping within 8 bits.
    for (char& c : expected)
        c = static_cast<char>(static_cast<unsigned char>(c) + 2 * TEncodedStream::kDefaultKey);
    EXPECT_EQ(ReadRaw(path), expected);
}

TEST_F(ReportListFileTest, ReportsReadBackAsSavedWithTheirSubItemsTrimmed)
{
    const QString path = Path("round.lst");
    // The second site has spaces around it and its texts hold non-ASCII characters, to show both
    // trimming and that such text comes back.
    const QList<ListViewItem> saved = {Report("www.esempio.it", "uno-due-", "-sleep-5000-testo-0-enter-1-"),
                                       Report("  Blocco note  ", QString::fromUtf8("città-€uro-"), "password-")};
    ASSERT_TRUE(ReportListFile::Save(path, saved));
    QList<ListViewItem> loaded;
    QString error;
    ASSERT_TRUE(ReportListFile::Load(path, &loaded, &error)) << qPrintable(error);
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0].Caption, " ");
    EXPECT_EQ(loaded[0].ImageIndex, 67);
    EXPECT_EQ(loaded[0].SubItems, saved[0].SubItems);
    // Only the spaces around the site are dropped.
    EXPECT_EQ(loaded[1].SubItems, QStringList({"Blocco note", QString::fromUtf8("città-€uro-"), "password-"}));
}

TEST_F(ReportListFileTest, ReaderTakesAnyNumberOfSubItemsAndAnImageThatIsNoNumberAsZero)
{
    QList<ListViewItem> out;
    // Parse takes plain text and accepts LF, CR LF and lone CR endings. "@x" is no number, so its
    // image becomes 0, and a caption may have no sub-items.
    ASSERT_TRUE(ReportListFile::Parse("uno\n@x\n\ta\n\tb\n\tc\n\td\r\ndue\r@5\r", &out));
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].Caption, "uno");
    EXPECT_EQ(out[0].ImageIndex, 0);
    EXPECT_EQ(out[0].SubItems, QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(out[1].ImageIndex, 5);
    EXPECT_TRUE(out[1].SubItems.isEmpty());
}

TEST_F(ReportListFileTest, AMalformedFileLeavesTheShownListAsItWas)
{
    struct Case {
        const char* name;
        QByteArray plain;
    };
    // Each case is scrambled before it is written, so Load reads it as it would a saved file and
    // fails on its lines.
    const Case cases[] = {
        {"empty line", QByteArray(" \r\n@67\r\n\r\n\tsite\r\n")},
        {"sub-item before any caption", QByteArray("\tsite\r\n \r\n")},
        {"image before any caption", QByteArray("@67\r\n \r\n")},
    };
    const QList<ListViewItem> shown = {Report("shown", "x-", "enter-1-")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path("bad.lst");
        WriteRaw(path, TEncodedStream::Scramble(c.plain));
        QList<ListViewItem> list = shown;
        QString error;
        EXPECT_FALSE(ReportListFile::Load(path, &list, &error));
        EXPECT_FALSE(error.isEmpty());
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].SubItems, shown[0].SubItems);
    }
    // Not a file at all: a folder.
    QList<ListViewItem> list = shown;
    QString error;
    // A folder cannot be read as a file, and this also fails without changing the list.
    EXPECT_FALSE(ReportListFile::Load(dir.path(), &list, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(list.size(), 1);
}

// A list file has a bound: one at the bound loads, one a byte past it is refused before it is
// read and leaves the shown list as it was; so is a (sparse) file a byte past the real bound.
TEST_F(ReportListFileTest, AFileLargerThanTheBoundIsRefusedBeforeItIsRead)
{
    const QString path = Path("bound.lst");
    ASSERT_TRUE(ReportListFile::Save(path, {Report("site", "a-b-", "tab-1-")}));
    const qint64 size = QFileInfo(path).size();
    const QList<ListViewItem> shown = {Report("shown", "x-", "enter-1-")};
    QList<ListViewItem> list = shown;
    QString error;
    // The fourth argument sets the bound; the saved file's own size is exactly at it, so the file
    // loads.
    ASSERT_TRUE(ReportListFile::Load(path, &list, &error, size)) << qPrintable(error);
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].SubItems.value(0), QStringLiteral("site"));

    list = shown;
    // A bound one byte under the file's size refuses it with the size message and keeps the list.
    EXPECT_FALSE(ReportListFile::Load(path, &list, &error, size - 1));
    EXPECT_TRUE(error.contains(QString::fromUtf8("troppo grande"))) << qPrintable(error);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].SubItems, shown[0].SubItems);

    const QString huge = Path("huge.lst");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A sparse file one byte past the default bound is refused too, showing that the size is
        // checked before any bytes are read.
        ASSERT_TRUE(f.resize(ReportListFile::kMaxFileBytes + 1));
    }
    error.clear();
    EXPECT_FALSE(ReportListFile::Load(huge, &list, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8("troppo grande"))) << qPrintable(error);
    EXPECT_EQ(list[0].SubItems, shown[0].SubItems);
    EXPECT_GE(ReportListFile::kMaxFileBytes, qint64(1) << 20);
}

TEST_F(ReportListFileTest, AnEmptyListWritesNothingAndKeepsTheFileThere)
{
    const QString path = Path("kept.lst");
    WriteRaw(path, "before");
    // An empty list leaves an existing file untouched and creates no new one.
    EXPECT_TRUE(ReportListFile::Save(path, {}));
    EXPECT_EQ(ReadRaw(path), "before");
    EXPECT_TRUE(ReportListFile::Save(Path("none.lst"), {}));
    EXPECT_FALSE(QFile::exists(Path("none.lst")));
}

TEST_F(ReportListFileTest, TextsTheFormatCannotHoldAreRefusedAndTheFileIsKept)
{
    const QString path = Path("kept.lst");
    WriteRaw(path, "before");
    // Refused: a character the format cannot encode, a text with a newline, a caption starting
    // with "@" that would read back as an image line, and an empty caption that would be an empty
    // line.
    const QList<ListViewItem> cases[] = {
        {Report(QString::fromUtf8("sito ☃"), "a-", "tab-1-")},
        {Report("sito", "a\nb-", "tab-1-")},
        {ListViewItem{"@1", {"sito"}, 67}},
        {ListViewItem{"", {"sito"}, 67}},
    };
    for (const QList<ListViewItem>& reports : cases) {
        QString error;
        EXPECT_FALSE(ReportListFile::Save(path, reports, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ReadRaw(path), "before");
    }
}

TEST_F(ReportListFileTest, SameFileComparesCanonicalPathsWithLetterCase)
{
    const QString path = Path("Lista.lst");
    WriteRaw(path, "x");
    WriteRaw(Path("lista.lst"), "y");
    ASSERT_TRUE(QFile::link(path, Path("link.lst")));
    // Letter case counts, so Lista and lista differ. A "./" spelling and a symbolic link resolve
    // to the same file, and an empty path matches nothing.
    EXPECT_TRUE(ReportListFile::SameFile(path, dir.path() + "/./Lista.lst"));
    EXPECT_TRUE(ReportListFile::SameFile(path, Path("link.lst")));
    EXPECT_FALSE(ReportListFile::SameFile(path, Path("lista.lst")));
    EXPECT_FALSE(ReportListFile::SameFile(path, QString()));
}

} // namespace
