#include "app/configfile.h"
#include "app/configtemplate.h"
#include "foundation/cp1252codec.h"
#include "app/languagerowmap.h"
#include "app/dictionaryfile.h"
#include "app/languagetable.h"
#include "foundation/boundedread.h"
#include "foundation/textlines.h"
#include "crypto/tencodedstream.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>

namespace {

// Builds rows "tag 0", "tag 1" and so on, so a loaded row can be matched to its index; the default
// count makes a complete pack and a smaller count a short one.
QStringList PackRows(const QString& tag, int count = LanguageTable::kRowCount)
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows.append(QStringLiteral("%1 %2").arg(tag).arg(i));
    return rows;
}

// Gives each test a temporary folder with an empty Lingue subfolder, which is where LanguageTable
// looks for packs.
class LanguageFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Lingue"))); }
    QString PackPath(const QString& file) const { return dir.filePath(QStringLiteral("Lingue/") + file); }
    // Writes plain bytes through TEncodedStream directly rather than through WritePack, so a test
    // controls the exact content, including short, empty or non-text packs.
    void WriteRaw(const QString& file, const QByteArray& plain)
    {
        TEncodedStream f(PackPath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(plain), plain.size());
    }
    // The load reads the pack name from Lab_lang, so it is set first; on any refusal Lab_lang is
    // found back at Italiano afterwards.
    LanguageTable::LoadResult Load(LanguageTable& table, const QString& lang)
    {
        table.Lab_lang = lang;
        return table.LoadLanguagePack();
    }
    QTemporaryDir dir;
};

} // namespace

TEST(LanguageTableBuiltIn, HasTheItalianRows)
{
    // The built-in table has kRowCount rows, some of them empty such as row 13, and every row must
    // be encodable in Windows-1252 so it could be written as a pack.
    const QStringList& rows = LanguageTable::BuiltInRows();
    ASSERT_EQ(rows.size(), LanguageTable::kRowCount);
    EXPECT_EQ(rows[0], QStringLiteral("&File"));
    EXPECT_EQ(rows[13], QString());
    EXPECT_EQ(rows[150], QStringLiteral("Root"));
    EXPECT_EQ(rows[279], QStringLiteral("Inverti password "));
    EXPECT_EQ(rows[425], QStringLiteral("Analisi password meno e pi\u00F9 sicura"));
    EXPECT_EQ(rows[647], QStringLiteral("Impossibile esegure questa operazione"));
    EXPECT_EQ(rows[668], QStringLiteral("Errori nel file"));
    EXPECT_EQ(rows[687], QStringLiteral("Attenzione: sono disponibili nuovi aggiornamenti. Aggiornare Norvella"));
    for (const QString& r : rows)
        EXPECT_TRUE(Cp1252Codec::CanEncode(r)) << r.toStdString();
    // With no Lingue folder under the given path, a new table starts as Italian, with both the
    // shown list and the Italian list equal to the built-in rows.
    LanguageTable table(QStringLiteral("/nonexistent"));
    EXPECT_EQ(table.Lab_lang, QStringLiteral("Italiano"));
    EXPECT_EQ(table.List_lingua, rows);
    EXPECT_EQ(table.List_ita, rows);
}

TEST_F(LanguageFolder, PackLoadsRowForRowWithEitherLineEnd)
{
    const QStringList rows = PackRows(QStringLiteral("Fran\u00E7ais"));
    // The raw file must not contain even the ASCII start of the tag, which shows the content is
    // stored scrambled.
    ASSERT_TRUE(LanguageTable::WritePack(PackPath(QStringLiteral("Francais.pkg")), rows));
    // The file on disk is scrambled, not plain text.
    QFile raw(PackPath(QStringLiteral("Francais.pkg")));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("Fran"));

    LanguageTable table(dir.path());
    EXPECT_EQ(Load(table, QStringLiteral("Francais")), LanguageTable::LoadResult::Loaded);
    EXPECT_EQ(table.List_lingua, rows);
    EXPECT_EQ(table.Lab_lang, QStringLiteral("Francais"));
    // List_ita keeps the built-in rows after a pack loads, so the Italian text stays available
    // beside the loaded language.
    EXPECT_EQ(table.List_ita, LanguageTable::BuiltInRows());

    // Lone LF ends, no final line end, Windows-1252 bytes.
    QByteArray lf;
    // Rows end in a lone LF and the last row has no line end, yet the content still splits into
    // exactly kRowCount rows; byte E8 is decoded as Windows-1252, giving è in row 687.
    for (int i = 0; i < LanguageTable::kRowCount; ++i)
        lf += "riga \xE8 " + QByteArray::number(i) + (i + 1 < LanguageTable::kRowCount ? "\n" : "");
    WriteRaw(QStringLiteral("Unix.pkg"), lf);
    EXPECT_EQ(Load(table, QStringLiteral("Unix")), LanguageTable::LoadResult::Loaded);
    ASSERT_EQ(table.List_lingua.size(), LanguageTable::kRowCount);
    EXPECT_EQ(table.List_lingua[687], QStringLiteral("riga \u00E8 687"));
}

TEST_F(LanguageFolder, DamagedOrShortPacksAreRefused)
{
    LanguageTable table(dir.path());
    struct Case {
        const char* file;
        QByteArray plain;
    };
    // Packs of 100 rows and of 687 rows are both short, since the trailing CRLF adds no row, and
    // an empty file has no rows at all; each must give PackError and leave the table Italian.
    const Case cases[] = {
        {"Cento.pkg", PackRows(QStringLiteral("x"), 100).join(QStringLiteral("\r\n")).toLatin1()},
        {"Quasi.pkg", PackRows(QStringLiteral("x"), 687).join(QStringLiteral("\r\n")).toLatin1() + "\r\n"},
        {"Vuoto.pkg", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteRaw(QString::fromLatin1(c.file), c.plain);
        EXPECT_EQ(Load(table, QString::fromLatin1(c.file).chopped(4)), LanguageTable::LoadResult::PackError);
        EXPECT_EQ(table.Lab_lang, QStringLiteral("Italiano"));
        EXPECT_EQ(table.List_lingua, LanguageTable::BuiltInRows());
    }
    // A folder named like a pack cannot be read as one.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Lingue/Cartella.pkg")));
    EXPECT_NE(Load(table, QStringLiteral("Cartella")), LanguageTable::LoadResult::Loaded);
    EXPECT_EQ(table.List_lingua, LanguageTable::BuiltInRows());
}

// A pack's rows are text: a file of any other bytes that happens to split into 688 lines is
// refused as a damaged pack, and so is a pack with a single row that holds a control byte or a
// byte Windows-1252 leaves undefined. TAB and every character of the code page are text.
TEST_F(LanguageFolder, PacksWhoseRowsAreNotTextAreRefused)
{
    // 1 MB of random bytes, cut after its 688th line.
    std::mt19937 rng(688);
    // A fixed seed makes the random bytes the same on every run, so this case is reproducible.
    QByteArray noise(1 << 20, '\0');
    for (char& b : noise)
        b = static_cast<char>(rng());
    // TextLines::Spans gives the start and length of each line; cutting the noise at the end of
    // span kRowCount-1 leaves exactly kRowCount lines, so only the text check can refuse it.
    const QList<TextLines::Span> spans = [&] {
        const std::vector<TextLines::Span> all = TextLines::Spans(noise);
        return QList<TextLines::Span>(all.begin(), all.end());
    }();
    ASSERT_GT(spans.size(), LanguageTable::kRowCount);
    const TextLines::Span last = spans.at(LanguageTable::kRowCount - 1);
    const QByteArray cut = noise.left(last.start + last.length);
    ASSERT_EQ(TextLines::Split(cut).size(), LanguageTable::kRowCount);

    // Holds the built-in rows in Windows-1252 joined by CRLF; withRow300 splits at LF, replaces
    // row 300 while keeping its CR, and joins again, so each case differs from a valid pack in
    // that one row only.
    const QByteArray sound = Cp1252Codec::Encode(LanguageTable::BuiltInRows().join(QStringLiteral("\r\n")));
    auto withRow300 = [&](const QByteArray& row) {
        QList<QByteArray> lines = sound.split('\n');
        lines[300] = row + '\r';
        return lines.join('\n');
    };
    struct Case {
        const char* name;
        QByteArray plain;
        bool loads;
    };
    // Italiano2 is the unchanged base and must load, which shows the refusals below come from row
    // 300 alone; TAB and bytes 80, F9 and FF pass, while NUL, 01, 7F and 81 each refuse the whole
    // pack.
    const Case cases[] = {
        {"Rumore", cut, false},
        {"Italiano2", sound, true},
        {"Tab", withRow300("Colonna\tpi\xF9 \x80 \xFF"), true},
        {"Nul", withRow300(QByteArray("Riga", 4) + '\0'), false},
        {"Controllo", withRow300("Riga \x01"), false},
        {"Canc", withRow300("Riga \x7F"), false},
        {"Indefinito", withRow300("Riga \x81"), false},
    };
    LanguageTable table(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRaw(QString::fromLatin1(c.name) + QStringLiteral(".pkg"), c.plain);
        const auto result = Load(table, QString::fromLatin1(c.name));
        // Cases that load only have their row count checked; refused cases also have the fallback
        // to Italian checked.
        if (c.loads) {
            EXPECT_EQ(result, LanguageTable::LoadResult::Loaded);
            EXPECT_EQ(table.List_lingua.size(), LanguageTable::kRowCount);
            continue;
        }
        EXPECT_EQ(result, LanguageTable::LoadResult::PackError);
        EXPECT_EQ(table.Lab_lang, QStringLiteral("Italiano"));
        EXPECT_EQ(table.List_lingua, LanguageTable::BuiltInRows());
    }
}

// The readers of language packs and dictionaries have their bounds: a file at the bound is read,
// one a byte past it is refused before it is read (the pack leaves Italian in place; the
// dictionary reads as missing).
TEST_F(LanguageFolder, PacksAndDictionariesAreReadUpToTheirBounds)
{
    LanguageTable table(dir.path());
    // A full pack padded with x bytes after its last line end up to exactly kMaxPackBytes still
    // loads, with row 5 as written; one byte more gives PackError and the built-in rows.
    QByteArray plain = PackRows(QStringLiteral("g")).join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
    plain += QByteArray(LanguageTable::kMaxPackBytes - plain.size(), 'x');
    WriteRaw(QStringLiteral("Grande.pkg"), plain);
    EXPECT_EQ(Load(table, QStringLiteral("Grande")), LanguageTable::LoadResult::Loaded);
    EXPECT_EQ(table.List_lingua.value(5), QStringLiteral("g 5"));
    WriteRaw(QStringLiteral("Troppo.pkg"), plain + "x");
    EXPECT_EQ(Load(table, QStringLiteral("Troppo")), LanguageTable::LoadResult::PackError);
    EXPECT_EQ(table.List_lingua, LanguageTable::BuiltInRows());

    // The dictionary reader is tried at BoundedRead::kDefaultMaxBytes and one byte over: at the
    // bound it returns true with every byte, and over it returns false with bytes left empty.
    const QString words = dir.filePath(QStringLiteral("itA.vdt"));
    for (const qint64 size : {BoundedRead::kDefaultMaxBytes, BoundedRead::kDefaultMaxBytes + 1}) {
        QFile f(words);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(f.resize(size)); // sparse: the size without the disk space
        f.close();
        QByteArray bytes;
        EXPECT_EQ(DictionaryFile::LoadBytes(words, bytes), size <= BoundedRead::kDefaultMaxBytes) << size;
        EXPECT_EQ(bytes.size(), size <= BoundedRead::kDefaultMaxBytes ? size : 0);
    }
}

TEST_F(LanguageFolder, MissingPackItalianAndUnsafeNamesFallBackSilently)
{
    // Italiano.pkg inside Lingue and Fuori.pkg one level above both exist, so the BuiltIn and
    // Missing results below mean these files were not read, not that they were absent.
    ASSERT_TRUE(LanguageTable::WritePack(PackPath(QStringLiteral("Italiano.pkg")), PackRows(QStringLiteral("finto"))));
    ASSERT_TRUE(LanguageTable::WritePack(dir.filePath(QStringLiteral("Fuori.pkg")), PackRows(QStringLiteral("fuori"))));
    LanguageTable table(dir.path());
    struct Case {
        const char* lang;
        LanguageTable::LoadResult result;
    };
    // Italiano in either case is served from the built-in rows; names with a forward or backward
    // parent path, and the empty name, are Missing even though ../Fuori.pkg exists.
    const Case cases[] = {
        {"Deutsch", LanguageTable::LoadResult::Missing},
        {"italiano", LanguageTable::LoadResult::BuiltIn}, // Italiano.pkg is never read
        {"Italiano", LanguageTable::LoadResult::BuiltIn},
        {"../Fuori", LanguageTable::LoadResult::Missing},
        {"..\\Fuori", LanguageTable::LoadResult::Missing},
        {"", LanguageTable::LoadResult::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        EXPECT_EQ(Load(table, QString::fromLatin1(c.lang)), c.result);
        EXPECT_EQ(table.Lab_lang, QStringLiteral("Italiano"));
        EXPECT_EQ(table.List_lingua, LanguageTable::BuiltInRows());
    }
    // An absolute path to the existing Fuori.pkg, given without its extension, is Missing as well.
    const QString absolute = dir.filePath(QStringLiteral("Fuori"));
    EXPECT_EQ(Load(table, absolute), LanguageTable::LoadResult::Missing);
}

TEST_F(LanguageFolder, ListsPacksWhateverTheCaseOfTheExtension)
{
    LanguageTable table(dir.path());
    // An empty Lingue folder lists no packs, and FillLanguageList still puts Italiano.pkg first,
    // ahead of any packs found.
    EXPECT_TRUE(LanguageTable::ListLanguagePacks(dir.path()).isEmpty());
    EXPECT_EQ(table.FillLanguageList(), QStringList{QStringLiteral("Italiano.pkg")});

    ASSERT_TRUE(LanguageTable::WritePack(PackPath(QStringLiteral("English.PKG")), PackRows(QStringLiteral("en"))));
    ASSERT_TRUE(LanguageTable::WritePack(PackPath(QStringLiteral("Deutsch.pkg")), PackRows(QStringLiteral("de"))));
    // The .txt file is left out, while .pkg matches in any case; Deutsch is listed before English
    // even though English was written first.
    QFile(PackPath(QStringLiteral("note.txt"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(LanguageTable::ListLanguagePacks(dir.path()),
              QStringList({QStringLiteral("Deutsch.pkg"), QStringLiteral("English.PKG")}));
    EXPECT_EQ(table.FillLanguageList(), QStringList({QStringLiteral("Italiano.pkg"), QStringLiteral("Deutsch.pkg"),
                                                     QStringLiteral("English.PKG")}));
    // The name listed (without its extension) loads.
    EXPECT_EQ(Load(table, QStringLiteral("English")), LanguageTable::LoadResult::Loaded);
    EXPECT_EQ(table.Row(5), QStringLiteral("en 5"));

    // A temporary folder with no Lingue subfolder also lists nothing.
    QTemporaryDir noFolder;
    EXPECT_TRUE(LanguageTable::ListLanguagePacks(noFolder.path()).isEmpty());
}

TEST_F(LanguageFolder, SettingIsReadAndSavedOnLine95)
{
    ConfigFile config(dir.path());
    ASSERT_TRUE(config.EnsureIniFile());
    ASSERT_TRUE(LanguageTable::WritePack(PackPath(QStringLiteral("English.pkg")), PackRows(QStringLiteral("en"))));
    LanguageTable table(dir.path());
    // A fresh ini file from the template gives no other language, so ReadLanguageSetting leaves
    // Italiano.
    table.ReadLanguageSetting(config);
    EXPECT_EQ(table.Lab_lang, QStringLiteral("Italiano"));

    table.Lab_lang = QStringLiteral("English");
    // Saving puts the setting at index 95 of the config lines, and a new table that reads the
    // setting back loads the English pack from it.
    ASSERT_TRUE(table.SaveLanguageSetting(config));
    EXPECT_EQ(ConfigFile::ReadLines(config.FilePath())[95], QStringLiteral("NorvLanguagePack = English"));

    LanguageTable next(dir.path());
    next.ReadLanguageSetting(config);
    EXPECT_EQ(next.LoadLanguagePack(), LanguageTable::LoadResult::Loaded);
    EXPECT_EQ(next.Row(0), QStringLiteral("en 0"));
}

TEST_F(LanguageFolder, WritePackRefusesTextOutsideWindows1252)
{
    QStringList rows = PackRows(QStringLiteral("x"));
    // The euro sign exists in Windows-1252 and passes, but a Chinese character does not, so
    // WritePack returns false, fills the error text and creates no file.
    rows[3] = QStringLiteral("\u20AC ok");
    EXPECT_TRUE(LanguageTable::WritePack(PackPath(QStringLiteral("Euro.pkg")), rows));
    rows[4] = QStringLiteral("\u4E2D");
    QString error;
    EXPECT_FALSE(LanguageTable::WritePack(PackPath(QStringLiteral("Cinese.pkg")), rows, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(PackPath(QStringLiteral("Cinese.pkg"))));
}

TEST(LanguageRowMap, ApplyLanguageTextsAndPanel)
{
    LanguageTable table(QStringLiteral("/nonexistent"));
    // The number passed shows in gbpack, 0 here; with Italian active the panel stays hidden and
    // there is no fallback.
    LanguageRowMap::Application app = LanguageRowMap::ApplyLanguage(table, 0);
    EXPECT_FALSE(app.Pantip);
    EXPECT_FALSE(app.FellBack);
    EXPECT_EQ(app.gbpack, QStringLiteral("Norvella Language packs: 0"));
    auto find = [&](const char* control, LanguageRowMap::Property what) {
        for (const auto& t : app.Texts)
            if (t.Control == QLatin1String(control) && t.What == what)
                return t.Value;
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(find("Nuovascheda", LanguageRowMap::Property::Caption), QStringLiteral("&Nuova scheda..."));
    EXPECT_EQ(find("Cancellapas", LanguageRowMap::Property::Hint), QStringLiteral("Cancella password"));
    EXPECT_EQ(find("passwneutre", LanguageRowMap::Property::Caption), QStringLiteral("Neutre"));
    EXPECT_EQ(find("Lv_pas.Column6", LanguageRowMap::Property::Caption), QStringLiteral("SCADENZA"));
    EXPECT_EQ(find("Nascondi", LanguageRowMap::Property::Caption), QStringLiteral("<none>"));

    // Another language: the panel shows and the generator's hint stays fixed.
    table.Lab_lang = QStringLiteral("English");
    // Captions come straight from List_lingua, so Vorlex's caption is row 51, while its hint keeps
    // a fixed text whatever the language.
    table.List_lingua = PackRows(QStringLiteral("en"));
    app = LanguageRowMap::ApplyLanguage(table, 2);
    EXPECT_TRUE(app.Pantip);
    EXPECT_EQ(app.Lab_pack, QStringLiteral("English language packs is active"));
    EXPECT_EQ(find("Vorlex", LanguageRowMap::Property::Hint), QStringLiteral("Norvella Vorlex Algorithm"));
    EXPECT_EQ(find("Vorlex", LanguageRowMap::Property::Caption), QStringLiteral("en 51"));

    // A table that lost rows falls back to Italian with the panel hidden.
    table.List_lingua = PackRows(QStringLiteral("en"), 150);
    app = LanguageRowMap::ApplyLanguage(table, 2);
    EXPECT_TRUE(app.FellBack);
    EXPECT_FALSE(app.Pantip);
    EXPECT_EQ(table.Lab_lang, QStringLiteral("Italiano"));
    EXPECT_EQ(table.List_lingua, LanguageTable::BuiltInRows());
}
