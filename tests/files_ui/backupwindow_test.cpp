/*
 * Drives the backup window TFrmBackup through a fixture that builds a temporary program folder
 * with three cards and replaces the window's services with recording fakes: folder and file
 * choosers, clipboard, site opener and message box. Each test clicks buttons and types keys as a
 * user would, then checks the results against the written archive, the restored files, the
 * configuration lines and the texts of the boxes shown. Services are made before the window:
 * UseSites builds them, and Open then creates and shows a TFrmBackup from them. Archives are also
 * made directly with CardBackup or with the ZIP fixture, to check a restore against known input.
 */
#include "files/ui/tfrmbackup.h"

#include "app/shellservices.h"
#include "files/cardbackup.h"
#include "files/ui/backupservices.h"
#include "files/zipfixture.h"
#include "foundation/fixedtexts.h"
#include "platform/desktopsiteopener.h"
#include "secureinput/ui/taklledit.h"
#include "support/cleartextprobe.h"
#include "support/fakedesktopopener.h"
#include "support/protectedfieldtext.h"
#include "support/realmessagebox.h"
#include "support/recordingsiteopener.h"
#include "support/waitfor.h"
#include "workspace/workspacefixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTabBar>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace ZipFixture;

// ShellFixture supplies the program folder, configuration, messages and the recording box. The
// fields below record chooser starts and how often a dialog was shown and closed.
class BackupWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The card folder "Schede" is created under the program folder, and the windows read their
        // cards from it.
        const QDir program(shell.dir.path());
        program.mkpath(QStringLiteral("Schede"));
        // Each card gets 3000 noise bytes seeded from its own name. cards keeps the order Banca,
        // Casa, Lavoro, which later indexes rely on.
        for (const char* name : {"Banca.tlq", "Casa.tlq", "Lavoro.tlq"}) {
            const QString path = program.filePath(QStringLiteral("Schede/") + QString::fromLatin1(name));
            WriteBytes(path, Noise(3000, unsigned(qHash(QString::fromLatin1(name)))));
            cards << path;
        }
        UseSites(sites);
    }
    // The services of the window, folders shown through opener.
    void UseSites(SiteOpener& opener)
    {
        // The old BackupServices goes first, because it was built on the ShellServices that is
        // about to be replaced.
        services.reset();
        shellServices = std::make_unique<ShellServices>(shell.config, shell.language, shell.messages, shell.box, shell.sounds,
                                                        clipboard, opener, shell.dir.path() + QLatin1Char('/'));
        services = std::make_unique<BackupServices>(*shellServices);
        // The chooser records its cleaned start folder and answers chosenFolder. That value is
        // empty unless a test sets it, which acts as a cancelled chooser.
        services->chooseFolder = [this](QWidget*, const QString&, const QString& start) {
            chooserStarts << QDir::cleanPath(start);
            return chosenFolder;
        };
        // The file choosers answer nothing unless a test sets an answer.
        services->chooseFiles = [](QWidget*, const FileRequest&) { return QStringList(); };
        shellServices->chooseFile = [](QWidget*, const FileRequest&) { return QString(); };
        // These count the windows shown and closed through the shell services.
        shellServices->onDialogShown = [this] { ++shown; };
        shellServices->onDialogClosed = [this] { ++closed; };
    }
    void Open()
    {
        // The window takes the current services, so UseSites must run before Open for a new opener
        // to reach it.
        window = std::make_unique<TFrmBackup>(*services);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void Type(const QString& text)
    {
        // The focus moves first, so the keys always reach the password field.
        window->Edit1->setFocus();
        QTest::keyClicks(window->Edit1, text);
    }
    QString Dir(const QString& name) const { return QDir(shell.dir.path()).filePath(name); }
    // Returns the texts of every box shown, in order. Tests clear shell.box.shown to look at one
    // action alone.
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& s : shell.box.shown)
            texts << s.text;
        return texts;
    }

    ShellFixture shell;
    MemoryClipboard clipboard;
    RecordingSiteOpener sites;
    DesktopSiteOpener desktopSites;
    std::unique_ptr<ShellServices> shellServices;
    std::unique_ptr<BackupServices> services;
    std::unique_ptr<TFrmBackup> window;
    QStringList cards;
    QString chosenFolder;
    QStringList chooserStarts;
    int shown = 0;
    int closed = 0;
};

TEST_F(BackupWindow, BacksUpTheTickedCardsAndRestoresThemByteIdentical)
{
    Open();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(window->windowTitle(), QString());
    // SbInsert lists the three cards of the card folder.
    QTest::mouseClick(window->SbInsert, Qt::LeftButton);
    ASSERT_EQ(window->Lv_pas->topLevelItemCount(), 3);
    // The chooser answers an empty list, so nothing is added.
    QTest::mouseClick(window->Sbdirec, Qt::LeftButton);   // no chooser answer: nothing added
    services->chooseFiles = [this](QWidget*, const FileRequest&) { return QStringList{cards[0], cards[1]}; };
    // The chooser answers two cards that are already listed, and the list stays at three.
    QTest::mouseClick(window->Sbdirec, Qt::LeftButton);   // already listed: listed once
    EXPECT_EQ(window->Lv_pas->topLevelItemCount(), 3);
    window->Lv_pas->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    // Lab_rec counts every row and Lab_chk only the ticked ones, once Casa is unticked.
    EXPECT_EQ(window->Lab_rec->text(), QStringLiteral("3"));
    EXPECT_EQ(window->Lab_chk->text(), QStringLiteral("2"));

    Type(QStringLiteral("segreto!"));
    // Lab_cont shows the length of the typed password.
    EXPECT_EQ(window->Lab_cont->text(), QStringLiteral("8"));
    const QString archive = Dir(QStringLiteral("copia.zip"));
    // The name has no extension, and the backup writes it as copia.zip.
    window->ComboBox1->setCurrentText(Dir(QStringLiteral("copia")));
    QTest::mouseClick(window->Sbackup, Qt::LeftButton);
    // The outcome names the archive and the two ticked cards.
    EXPECT_EQ(BoxTexts(), QStringList{FixedTexts::Text(FixedTexts::Id::BackupDone).arg(archive, QStringLiteral("2"))});
    // The entries follow the list order, are stored under their file names alone, and are
    // encrypted because a password was typed.
    const std::vector<LocalHeader> headers = LocalHeaders(ReadBytes(archive));
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].name, QByteArray("Banca.tlq"));
    EXPECT_EQ(headers[1].name, QByteArray("Lavoro.tlq"));
    EXPECT_EQ(headers[0].flags & 1, 1);
    // The opener is asked to show the archive's folder.
    EXPECT_EQ(sites.folders, QStringList{shell.dir.path()});
    EXPECT_EQ(shell.config.BackupPaths(), QStringList{archive});
    // The restore list has the new archive at its top.
    EXPECT_EQ(window->ComboBox2->findText(archive), 0);

    // The recent archive picked again, "Rar" off: the same file, no second line.
    window->ComboBox1->setCurrentText(archive);
    QTest::mouseClick(window->Sbackup, Qt::LeftButton);
    // A path that already ends in .zip gets no second extension, and the remembered list does not
    // grow.
    EXPECT_FALSE(QFile::exists(archive + QStringLiteral(".zip")));
    EXPECT_EQ(shell.config.BackupPaths(), QStringList{archive});

    // Restore into an empty folder.
    const QString dest = Dir(QStringLiteral("ripristino"));
    QDir().mkdir(dest);
    window->PageControl1->setCurrentIndex(TFrmBackup::RestorePage);
    EXPECT_EQ(window->Static1->text(), QStringLiteral("1"));
    window->ComboBox2->setCurrentText(archive);
    chosenFolder = dest;
    // The chooser answers dest, and SbDest puts it in Edit3.
    QTest::mouseClick(window->SbDest, Qt::LeftButton);
    EXPECT_EQ(window->Edit3->text(), dest);
    shell.box.shown.clear();
    QTest::mouseClick(window->SbRest, Qt::LeftButton);
    // The restore reports two cards and writes them byte for byte, with nothing else, then shows
    // the folder.
    EXPECT_EQ(BoxTexts(), QStringList{FixedTexts::Text(FixedTexts::Id::RestoreDone).arg(dest, QStringLiteral("2"))});
    EXPECT_EQ(ReadBytes(dest + QStringLiteral("/Banca.tlq")), ReadBytes(cards[0]));
    EXPECT_EQ(ReadBytes(dest + QStringLiteral("/Lavoro.tlq")), ReadBytes(cards[2]));
    EXPECT_EQ(Listing(dest).size(), 2);
    EXPECT_EQ(sites.folders.last(), dest);
}

// Clearing the list asks on the program's real box, a question under the caption of the
// program's removal questions: Cancel keeps the cards, OK empties the list.
TEST_F(BackupWindow, ClearingTheListIsDoneOnOkOfItsQuestion)
{
    Open();
    RealMessageBoxes real(shell.box);
    QTest::mouseClick(window->SbInsert, Qt::LeftButton);
    ASSERT_EQ(window->Lv_pas->topLevelItemCount(), 3);
    // Cancel comes first and keeps the three rows. OK then empties the list.
    for (auto answer : {MessageBoxHost::Answer::Cancel, MessageBoxHost::Answer::Ok}) {
        shell.box.answer = answer;
        QTest::mouseClick(window->SbClear, Qt::LeftButton);
        EXPECT_EQ(window->Lv_pas->topLevelItemCount(), answer == MessageBoxHost::Answer::Ok ? 0 : 3);
    }
    // Both questions carry the same text and go through the real boxes.
    ExpectRemovalQuestions(shell.box, real, {QStringLiteral("Cancellare lista?"), QStringLiteral("Cancellare lista?")});
}

TEST_F(BackupWindow, RefusedRunsTellWhyAndChangeNothing)
{
    Open();
    QTest::mouseClick(window->SbInsert, Qt::LeftButton);
    const QString archive = Dir(QStringLiteral("copia.zip"));
    window->ComboBox1->setCurrentText(archive);
    Type(QStringLiteral("abcd"));
    // Four characters are too few: the box says so, no archive is written and no path is
    // remembered.
    QTest::mouseClick(window->Sbackup, Qt::LeftButton);
    EXPECT_EQ(BoxTexts(), QStringList{FixedTexts::Text(FixedTexts::Id::BackupPasswordTooShort)});
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_TRUE(shell.config.BackupPaths().isEmpty());

    // An archive made with another password: the restore says the password is wrong and the
    // cards stay.
    QTest::keyClick(window->Edit1, Qt::Key_Escape);
    Type(QStringLiteral("giusta"));
    QTest::mouseClick(window->Sbackup, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(archive));
    QTest::keyClick(window->Edit1, Qt::Key_Escape);
    Type(QStringLiteral("sbagliata"));
    window->PageControl1->setCurrentIndex(TFrmBackup::RestorePage);
    window->ComboBox2->setCurrentText(archive);
    // The restore targets the card folder itself, where all three cards already exist.
    window->Edit3->setText(Dir(QStringLiteral("Schede")));
    const QStringList before = Listing(Dir(QStringLiteral("Schede")));
    const QByteArray card = ReadBytes(cards[0]);
    shell.box.shown.clear();
    QTest::mouseClick(window->SbRest, Qt::LeftButton);
    // A wrong password shows only the mismatch message and changes no file in the folder.
    EXPECT_EQ(BoxTexts(), QStringList{shell.messages.Text(Messages::Id::PasswordMismatch)});
    EXPECT_EQ(Listing(Dir(QStringLiteral("Schede"))), before);
    EXPECT_EQ(ReadBytes(cards[0]), card);

    // The right password over the same cards: each replacement is asked, a no keeps the card.
    WriteBytes(cards[0], "newer card");
    QTest::keyClick(window->Edit1, Qt::Key_Escape);
    Type(QStringLiteral("giusta"));
    shell.box.shown.clear();
    // Each answer is No: three questions, one per card in the folder, then the outcome naming the
    // folder.
    shell.box.answer = MessageBoxHost::Answer::No;
    QTest::mouseClick(window->SbRest, Qt::LeftButton);
    ASSERT_EQ(shell.box.shown.size(), 4);
    EXPECT_EQ(shell.box.shown[0].text, FixedTexts::Text(FixedTexts::Id::RestoreReplaceCard).arg(cards[0]));
    EXPECT_EQ(shell.box.shown[0].buttons, MessageBoxHost::Buttons::YesNo);
    EXPECT_EQ(shell.box.shown[3].text, FixedTexts::Text(FixedTexts::Id::RestoreNothingReplaced).arg(Dir(QStringLiteral("Schede"))));
    // The refused replacement keeps the newer card.
    EXPECT_EQ(ReadBytes(cards[0]), QByteArray("newer card"));
}

TEST_F(BackupWindow, ThePasswordFieldKeepsItsKeysAndItsSecret)
{
    Open();
    ASSERT_TRUE(window->Cb1->isChecked());
    TAklEdit* field = window->Edit1;
    // Ten characters repeated four times gives 40, the length the field keeps when a 41st is
    // typed.
    const QString full = QStringLiteral("Abcdefghij").repeated(4);
    struct Case {
        const char* what;
        QString typed;
        std::function<void()> keys;
        QString expected;
    };
    // The field refuses a character past 40 but lets a key replace a selection. Backspace at the
    // start and Delete at the end change nothing, and Escape empties it. Enter, pasting by both
    // shortcuts, and copying or cutting by every shortcut leave the text unchanged.
    const Case cases[] = {
        {"a 41st character", full, [&] { QTest::keyClick(field, Qt::Key_Z); }, full},
        {"a key over a selection of a full field", full,
         [&] {
             field->setSelection(0, 1);
             QTest::keyClick(field, 'Z');
         },
         QStringLiteral("Z") + full.mid(1)},
        {"backspace at the start", QStringLiteral("abc"),
         [&] {
             field->setCursorPosition(0);
             QTest::keyClick(field, Qt::Key_Backspace);
         },
         QStringLiteral("abc")},
        {"delete at the end", QStringLiteral("abc"), [&] { QTest::keyClick(field, Qt::Key_Delete); }, QStringLiteral("abc")},
        {"escape", QStringLiteral("abc"), [&] { QTest::keyClick(field, Qt::Key_Escape); }, QString()},
        {"enter", QStringLiteral("abc"), [&] { QTest::keyClick(field, Qt::Key_Return); }, QStringLiteral("abc")},
        {"paste", QStringLiteral("abc"),
         [&] {
             QApplication::clipboard()->setText(QStringLiteral("incollato"));
             QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
             QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
         },
         QStringLiteral("abc")},
        {"copy and cut", QStringLiteral("abc"),
         [&] {
             field->selectAll();
             QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
             QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
             QTest::keyClick(field, Qt::Key_Insert, Qt::ControlModifier);
             QTest::keyClick(field, Qt::Key_Delete, Qt::ShiftModifier);
         },
         QStringLiteral("abc")},
    };
    for (const bool protectedMode : {true, false}) {
        // Cb1 switches between protected and plain display, and every case runs in both modes.
        if (window->Cb1->isChecked() != protectedMode)
            QTest::mouseClick(window->Cb1, Qt::LeftButton, {}, QPoint(5, 5));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (protectedMode ? " protected" : " plain"));
            // Each case starts from an empty field and an empty clipboard.
            field->Wipe();
            QApplication::clipboard()->clear();
            Type(c.typed);
            c.keys();
            EXPECT_EQ(PasswordOf(field), c.expected);
            // Lab_cont shows the password length, or nothing when the field is empty.
            EXPECT_EQ(window->Lab_cont->text(), c.expected.isEmpty() ? QString() : QString::number(c.expected.size()));
            const QMimeData* data = QApplication::clipboard()->mimeData();
            // No shortcut may have put the typed text on the clipboard.
            EXPECT_FALSE(data && data->text().contains(QStringLiteral("abc")));
        }
    }
    // The mode switch moves the password, and nothing the window shows holds it in clear.
    field->Wipe();
    Type(QStringLiteral("Qwzxv7Kp!jh3"));
    // The loop ends in plain mode, so this click returns to protected mode. The password must move
    // across unchanged, and no widget may show it.
    QTest::mouseClick(window->Cb1, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(window->Cb1->isChecked());
    EXPECT_EQ(PasswordOf(field), QStringLiteral("Qwzxv7Kp!jh3"));
    EXPECT_EQ(PlacesHoldingInClear(window.get(), QStringLiteral("Qwzxv7Kp!jh3")), QStringList());
}

TEST_F(BackupWindow, HidingWritesTheFiveSettingLinesAndDropsGoToTheRestorePage)
{
    Open();
    // The level label starts with a space before row 295 of the language.
    EXPECT_EQ(window->Lab_level->text(), QStringLiteral(" ") + shell.language.Row(295));
    window->PageControl1->setCurrentIndex(TFrmBackup::SettingsPage);
    // Each settings click updates its summary label on the spot.
    QTest::mouseClick(window->Rbarj, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window->Lab_comp->text(), QStringLiteral("Rar"));
    QTest::mouseClick(window->Cb4, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window->Lab_redelete->text(), FixedTexts::Text(FixedTexts::Id::BackupYes));
    QTest::mouseClick(window->cb3, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window->Lab_review->text(), FixedTexts::Text(FixedTexts::Id::BackupNo));

    // Dropped files switch to the restore page, and the last of them goes in ComboBox2 even when
    // it is not a .zip.
    window->DropFiles({Dir(QStringLiteral("a.zip")), Dir(QStringLiteral("b.zip")), Dir(QStringLiteral("c.arj"))});
    EXPECT_EQ(window->PageControl1->currentIndex(), int(TFrmBackup::RestorePage));
    EXPECT_EQ(window->ComboBox2->currentText(), Dir(QStringLiteral("c.arj")));

    // Closing the window writes the settings. Only the five lines listed may differ, and every
    // other line stays identical.
    const QStringList before = ConfigFile::ReadLines(shell.config.FilePath());
    window->close();
    EXPECT_EQ(closed, 1);
    const QStringList after = ConfigFile::ReadLines(shell.config.FilePath());
    ASSERT_EQ(after.size(), before.size());
    const std::map<int, const char*> changed = {
        {99, "NorvBackupFileExtensionZip = False"},
        {100, "NorvBackupUmbrixAlgorithmActive = True"},
        {156, "NorvBackupViewArchive = True"},
        {157, "NorqRestoreViewArchive = False"},
        {158, "NorvRestoreDeleteArchive = True"},
    };
    for (int n = 0; n < after.size(); ++n)
        EXPECT_EQ(after[n], changed.count(n) ? QString::fromLatin1(changed.at(n)) : before[n]) << n;
}

// Where no file manager can be started, the user learns where the archive and the cards are.
TEST_F(BackupWindow, WithoutAFileManagerTheWindowSaysWhereTheFilesAre)
{
    // The opener cannot start a file manager, so every outcome is followed by a box that names
    // where the files are.
    sites.fileManagerStarts = false;
    Open();
    QTest::mouseClick(window->SbInsert, Qt::LeftButton);
    const QString archive = Dir(QStringLiteral("copia.zip"));
    window->ComboBox1->setCurrentText(Dir(QStringLiteral("copia")));
    QTest::mouseClick(window->Sbackup, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(archive));
    EXPECT_EQ(sites.folders, QStringList{shell.dir.path()});
    // One box reports the outcome and a second one names the archive's path.
    EXPECT_EQ(BoxTexts(), QStringList({FixedTexts::Text(FixedTexts::Id::BackupDone).arg(archive, QStringLiteral("3")),
                                       FixedTexts::Text(FixedTexts::Id::BackupFolderNotShown).arg(archive)}));

    const QString dest = Dir(QStringLiteral("ripristino"));
    QDir().mkdir(dest);
    window->PageControl1->setCurrentIndex(TFrmBackup::RestorePage);
    window->ComboBox2->setCurrentText(archive);
    window->Edit3->setText(dest);
    shell.box.shown.clear();
    QTest::mouseClick(window->SbRest, Qt::LeftButton);
    // The three cards are restored into the empty folder, and the folder message follows the
    // outcome.
    EXPECT_EQ(Listing(dest).size(), 3);
    EXPECT_EQ(sites.folders.last(), dest);
    const QString restored = FixedTexts::Text(FixedTexts::Id::RestoreDone).arg(dest, QStringLiteral("3"));
    EXPECT_EQ(BoxTexts(), QStringList({restored, FixedTexts::Text(FixedTexts::Id::RestoreFolderNotShown).arg(dest)}));

    // An opener that starts and finds only later that nothing shows folders: the outcome is told
    // at once, the folder's failure when it is found.
    sites.fileManagerStarts = true;
    // The opener starts, but its failure to show the folder arrives later, as a callback queued in
    // lateFailures.
    sites.fileManagerShows = false;
    shell.box.shown.clear();
    shell.box.answer = MessageBoxHost::Answer::Yes;
    QTest::mouseClick(window->SbRest, Qt::LeftButton);
    // The folder now holds the three cards, so the three Yes answers come before the outcome.
    ASSERT_EQ(shell.box.shown.size(), 4);   // the three replacements asked, and the outcome
    EXPECT_EQ(shell.box.shown[3].text, restored);
    ASSERT_EQ(sites.lateFailures.size(), 1u);
    // Running the queued failure adds the folder message after the outcome.
    sites.lateFailures.front()();
    EXPECT_EQ(BoxTexts().mid(4), QStringList{FixedTexts::Text(FixedTexts::Id::RestoreFolderNotShown).arg(dest)});

    // A file manager that shows the folder: nothing more to say.
    sites.fileManagerShows = true;
    shell.box.shown.clear();
    shell.box.answer = MessageBoxHost::Answer::Yes;
    QTest::mouseClick(window->SbRest, Qt::LeftButton);
    // When the folder is shown, the outcome follows the three questions with nothing after it.
    EXPECT_EQ(BoxTexts().mid(3), QStringList{restored});   // after the three replacements, the outcome alone
}

// With the desktop's own opener, which on a desktop without a file manager looks for seconds
// before it gives up: the outcome of a backup and of a restore is told while it still looks, and
// that the folder could not be shown only once it has given up.
TEST_F(BackupWindow, TheOutcomeIsToldBeforeTheDesktopsOpenerGivesUp)
{
    // The fake gives up only when Release is called. UseSites moves the window onto the desktop
    // opener, which starts it.
    FakeDesktopOpener opener(FakeDesktopOpener::GivesUpWhenReleased());
    UseSites(desktopSites);
    Open();
    QTest::mouseClick(window->SbInsert, Qt::LeftButton);
    const QString archive = Dir(QStringLiteral("copia.zip"));
    window->ComboBox1->setCurrentText(Dir(QStringLiteral("copia")));
    QTest::mouseClick(window->Sbackup, Qt::LeftButton);
    EXPECT_EQ(BoxTexts(), QStringList{FixedTexts::Text(FixedTexts::Id::BackupDone).arg(archive, QStringLiteral("3"))});
    // WaitFor polls until the opener has received its argument, the folder as a fully encoded file
    // URL.
    ASSERT_TRUE(WaitFor([&] { return !opener.Argument().isEmpty(); }, "the opener started on the archive's folder"));
    EXPECT_EQ(opener.Argument(), QUrl::fromLocalFile(shell.dir.path()).toString(QUrl::FullyEncoded));
    // While the opener is still looking, no second box appears.
    EXPECT_EQ(BoxTexts().size(), 1);   // while it still looks, nothing more
    opener.Release();
    ASSERT_TRUE(WaitFor([&] { return BoxTexts().size() == 2; }, "the message that the archive's folder was not shown"));
    EXPECT_EQ(BoxTexts()[1], FixedTexts::Text(FixedTexts::Id::BackupFolderNotShown).arg(archive));

    const QString dest = Dir(QStringLiteral("ripristino"));
    window->PageControl1->setCurrentIndex(TFrmBackup::RestorePage);
    window->ComboBox2->setCurrentText(archive);
    window->Edit3->setText(dest);
    // Forget clears the old argument, so the next wait sees the opener start on the restore
    // folder.
    opener.Forget();
    shell.box.shown.clear();
    QTest::mouseClick(window->SbRest, Qt::LeftButton);
    EXPECT_EQ(Listing(dest).size(), 3);
    EXPECT_EQ(BoxTexts(), QStringList{FixedTexts::Text(FixedTexts::Id::RestoreDone).arg(dest, QStringLiteral("3"))});
    ASSERT_TRUE(WaitFor([&] { return !opener.Argument().isEmpty(); }, "the opener started on the restored cards' folder"));
    EXPECT_EQ(opener.Argument(), QUrl::fromLocalFile(dest).toString(QUrl::FullyEncoded));
    EXPECT_EQ(BoxTexts().size(), 1);
    opener.Release();
    ASSERT_TRUE(WaitFor([&] { return BoxTexts().size() == 2; }, "the message that the cards' folder was not shown"));
    EXPECT_EQ(BoxTexts()[1], FixedTexts::Text(FixedTexts::Id::RestoreFolderNotShown).arg(dest));
}

// The destination field left empty restores into the card folder the window names, made when it
// is missing, and the restore tells its outcome as into any folder. The folder chooser lists only
// folders that exist: it starts where the card folder is, or would be made.
TEST_F(BackupWindow, AnEmptyDestinationRestoresIntoTheCardFolder)
{
    const QString archive = Dir(QStringLiteral("copia.zip"));
    // The archive is made directly, the cards' bytes are kept, and the card folder is removed, so
    // the window opens without one.
    ASSERT_TRUE(CardBackup::Backup(cards, archive, ZipLevel::Fastest, AsBytes(std::string_view("giusta"))));
    QList<QByteArray> contents;
    for (const QString& card : std::as_const(cards))
        contents << ReadBytes(card);
    const QString folder = Dir(QStringLiteral("Schede"));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    Open();
    EXPECT_EQ(window->Image2->property("icon").toInt(), 60);
    window->PageControl1->setCurrentIndex(TFrmBackup::RestorePage);
    window->ComboBox2->setCurrentText(archive);
    // The missing card folder is named by Lab_path and offered as the placeholder of the empty
    // Edit3.
    EXPECT_EQ(window->Lab_path->text(), folder);
    EXPECT_EQ(window->Edit3->text(), QString());
    EXPECT_EQ(window->Edit3->placeholderText(), folder);
    // chosenFolder is empty, so the chooser acts as cancelled.
    QTest::mouseClick(window->SbDest, Qt::LeftButton);   // cancelled: the field stays empty
    EXPECT_EQ(window->Edit3->text(), QString());

    Type(QStringLiteral("sbagliata"));
    QTest::mouseClick(window->SbRest, Qt::LeftButton);
    EXPECT_EQ(BoxTexts(), QStringList{shell.messages.Text(Messages::Id::PasswordMismatch)});
    // A wrong password does not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(folder));

    QTest::keyClick(window->Edit1, Qt::Key_Escape);
    Type(QStringLiteral("giusta"));
    shell.box.shown.clear();
    QTest::mouseClick(window->SbRest, Qt::LeftButton);
    EXPECT_EQ(BoxTexts(), QStringList{FixedTexts::Text(FixedTexts::Id::RestoreDone).arg(folder, QStringLiteral("3"))});
    for (int i = 0; i < cards.size(); ++i)
        EXPECT_EQ(ReadBytes(cards[i]), contents[i]) << cards[i].toStdString();
    // The folder shown is the card folder that was made.
    EXPECT_EQ(sites.folders, QStringList{folder});
    EXPECT_EQ(window->Image2->property("icon").toInt(), 48);

    // Over the cards now there, each replacement is asked, as in any folder.
    QTest::mouseClick(window->SbDest, Qt::LeftButton);
    EXPECT_EQ(chooserStarts, QStringList({QDir::cleanPath(shell.dir.path()), folder}));
    shell.box.shown.clear();
    shell.box.answer = MessageBoxHost::Answer::Yes;
    QTest::mouseClick(window->SbRest, Qt::LeftButton);
    // Three replacement questions come first, then the outcome.
    ASSERT_EQ(BoxTexts().size(), 4);
    EXPECT_EQ(BoxTexts()[0], FixedTexts::Text(FixedTexts::Id::RestoreReplaceCard).arg(cards[0]));
    EXPECT_EQ(BoxTexts()[3], FixedTexts::Text(FixedTexts::Id::RestoreDone).arg(folder, QStringLiteral("3")));
}

// A restore whose every card the user kept wrote nothing: it says so, shows no folder and keeps
// the archive it was to delete. One that replaced some cards counts both.
TEST_F(BackupWindow, ARestoreThatKeptEveryCardSaysNothingWasRestored)
{
    sites.fileManagerStarts = false;
    const QString archive = Dir(QStringLiteral("copia.zip"));
    // The archive has no password, so no password is typed before the restore.
    ASSERT_TRUE(CardBackup::Backup(cards, archive, ZipLevel::Fastest, {}));
    const QByteArray saved = ReadBytes(cards[0]);
    ASSERT_TRUE(WriteBytes(cards[0], "newer card"));
    const QString folder = Dir(QStringLiteral("Schede"));
    Open();
    window->PageControl1->setCurrentIndex(TFrmBackup::SettingsPage);
    // Cb4 is a setting on the settings page, and it must be ticked before the restore.
    QTest::mouseClick(window->Cb4, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(window->Cb4->isChecked());
    window->PageControl1->setCurrentIndex(TFrmBackup::RestorePage);
    window->ComboBox2->setCurrentText(archive);
    window->Edit3->setText(folder);
    shell.box.answer = MessageBoxHost::Answer::No;
    QTest::mouseClick(window->SbRest, Qt::LeftButton);
    ASSERT_EQ(BoxTexts().size(), 4);   // the three replacements asked, then the outcome
    // The outcome, in one box, says that nothing was replaced and that the archive was not
    // deleted.
    EXPECT_EQ(BoxTexts()[3], FixedTexts::Text(FixedTexts::Id::RestoreNothingReplaced).arg(folder) + QLatin1Char('\n') +
                                 FixedTexts::Text(FixedTexts::Id::RestoreArchiveNotDeleted));
    EXPECT_EQ(sites.folders, QStringList());
    EXPECT_TRUE(QFile::exists(archive));
    EXPECT_EQ(ReadBytes(cards[0]), QByteArray("newer card"));

    const QString replaced = FixedTexts::Text(FixedTexts::Id::RestoreReplaceCard).arg(cards[0]);
    // Only the question about cards[0] gets Yes, so one card is replaced and two are kept.
    shell.box.present = [&](MessageBoxHost::Type, const QString&, const QString& text, MessageBoxHost::Buttons) {
        return text == replaced ? MessageBoxHost::Answer::Yes : MessageBoxHost::Answer::No;
    };
    shell.box.shown.clear();
    QTest::mouseClick(window->SbRest, Qt::LeftButton);
    // The outcome counts one restored card and two kept ones, then the folder message follows,
    // because no file manager starts.
    EXPECT_EQ(BoxTexts().mid(3), QStringList({FixedTexts::Text(FixedTexts::Id::RestoreDone).arg(folder, QStringLiteral("1")) +
                                                  QLatin1Char('\n') + FixedTexts::Text(FixedTexts::Id::RestoreDoneKept).arg(2),
                                              FixedTexts::Text(FixedTexts::Id::RestoreFolderNotShown).arg(folder)}));
    EXPECT_EQ(ReadBytes(cards[0]), saved);
    EXPECT_EQ(sites.folders, QStringList{folder});
    // This time the archive is gone.
    EXPECT_FALSE(QFile::exists(archive));
}

// Every click and every key release in the password field empties a text clipboard, in both
// modes, also when the field has the focus already.
TEST_F(BackupWindow, ClicksAndKeyReleasesInThePasswordFieldEmptyATextClipboard)
{
    Open();
    TAklEdit* field = window->Edit1;
    field->setFocus();
    for (const bool protectedMode : {true, false}) {
        if (window->Cb1->isChecked() != protectedMode)
            QTest::mouseClick(window->Cb1, Qt::LeftButton, {}, QPoint(5, 5));
        SCOPED_TRACE(protectedMode ? "protected" : "plain");
        field->setFocus();
        // A click, a character, an arrow and a lone key release, each tried with text on the
        // clipboard.
        const struct {
            const char* what;
            std::function<void()> act;
        } cases[] = {
            {"a click", [&] { QTest::mouseClick(field, Qt::LeftButton); }},
            {"a character key", [&] { QTest::keyClick(field, 'a'); }},
            {"an arrow key", [&] { QTest::keyClick(field, Qt::Key_Left); }},
            {"the key alone released", [&] { QTest::keyRelease(field, Qt::Key_Shift); }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // OtherCopies puts text on the clipboard as another program would, and each action in
            // the field must empty it.
            clipboard.OtherCopies(QStringLiteral("copiato altrove"));
            c.act();
            EXPECT_FALSE(clipboard.HoldsText());
        }
    }
    // Elsewhere in the window the clipboard stays.
    clipboard.OtherCopies(QStringLiteral("copiato altrove"));
    // A click on the list and a key in Edit3 leave the clipboard's text alone.
    QTest::mouseClick(window->Lv_pas->viewport(), Qt::LeftButton);
    QTest::keyClick(window->Edit3, 'x');
    EXPECT_TRUE(clipboard.HoldsText());
}

// A restore writes the cards of an archive and names what it left in it.
TEST_F(BackupWindow, ARestoreNamesWhatIsNotACard)
{
    Open();
    const QString archive = Dir(QStringLiteral("altro.zip"));
    // Only the .tlq entry is written. The two other names are listed, one per line, after a blank
    // line.
    ASSERT_TRUE(WriteBytes(archive, RawArchive({{"Nuova.tlq", "card"}, {".bashrc", "rm -rf ~"}, {"Norvella.ini", "[Norvella]"}})));
    const QString dest = Dir(QStringLiteral("ripristino"));
    QDir().mkdir(dest);
    window->PageControl1->setCurrentIndex(TFrmBackup::RestorePage);
    window->ComboBox2->setCurrentText(archive);
    window->Edit3->setText(dest);
    QTest::mouseClick(window->SbRest, Qt::LeftButton);
    EXPECT_EQ(Listing(dest), QStringList{QStringLiteral("Nuova.tlq")});
    EXPECT_EQ(BoxTexts(), QStringList{FixedTexts::Text(FixedTexts::Id::RestoreDone).arg(dest, QStringLiteral("1")) + QStringLiteral("\n\n") +
                                      FixedTexts::Text(FixedTexts::Id::RestoreSkipped).arg(QStringLiteral(".bashrc\nNorvella.ini"))});

    // An archive without any card reports that, names the archive and leaves the folder as it was.
    ASSERT_TRUE(WriteBytes(archive, RawArchive({{"run.sh", "#!/bin/sh"}})));
    shell.box.shown.clear();
    QTest::mouseClick(window->SbRest, Qt::LeftButton);
    EXPECT_EQ(BoxTexts(), QStringList{FixedTexts::Text(FixedTexts::Id::RestoreNoCards).arg(archive)});
    EXPECT_EQ(Listing(dest), QStringList{QStringLiteral("Nuova.tlq")});
}

// A program folder as it is first copied has no card folder: the restore makes it, and the
// cards of an archive the window made come back into it.
TEST_F(BackupWindow, ARestoreIntoAProgramFolderWithoutACardFolderMakesIt)
{
    // The backup is made in one window, which is then closed. The card folder is removed before a
    // second window opens.
    RealMessageBoxes real(shell.box);
    Open();
    QTest::mouseClick(window->SbInsert, Qt::LeftButton);
    Type(QStringLiteral("segreto!"));
    const QString archive = Dir(QStringLiteral("copia.zip"));
    window->ComboBox1->setCurrentText(Dir(QStringLiteral("copia")));
    QTest::mouseClick(window->Sbackup, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(archive));
    window->close();
    QList<QByteArray> contents;
    for (const QString& card : std::as_const(cards))
        contents << ReadBytes(card);
    const QString folder = Dir(QStringLiteral("Schede"));
    ASSERT_TRUE(QDir(folder).removeRecursively());

    Open();
    shell.box.shown.clear();
    // The restore page is reached by a click on its tab, as a user would reach it.
    QTest::mouseClick(window->PageControl1->tabBar(), Qt::LeftButton, {},
                      window->PageControl1->tabBar()->tabRect(TFrmBackup::RestorePage).center());
    ASSERT_EQ(window->PageControl1->currentIndex(), int(TFrmBackup::RestorePage));
    // The file chooser answers the archive, and Sbdires puts it in ComboBox2.
    shellServices->chooseFile = [&](QWidget*, const FileRequest&) { return archive; };
    QTest::mouseClick(window->Sbdires, Qt::LeftButton);
    EXPECT_EQ(window->ComboBox2->currentText(), archive);
    window->Edit3->setFocus();
    // The missing card folder is typed into Edit3 as text.
    QTest::keyClicks(window->Edit3, folder);
    Type(QStringLiteral("segreto!"));
    QTest::mouseClick(window->SbRest, Qt::LeftButton);
    EXPECT_EQ(BoxTexts(), QStringList{FixedTexts::Text(FixedTexts::Id::RestoreDone).arg(folder, QStringLiteral("3"))});
    ASSERT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(Listing(folder).size(), 3);
    for (int i = 0; i < cards.size(); ++i)
        EXPECT_EQ(ReadBytes(cards[i]), contents[i]) << cards[i].toStdString();
    EXPECT_EQ(sites.folders.last(), folder);
}

// Each reason a restore writes nothing has a message of its own, and the destination is left as
// it was (a folder made for the restore is removed again).
TEST_F(BackupWindow, EachFailedRestoreSaysWhy)
{
    RealMessageBoxes real(shell.box);
    shell.box.answer = MessageBoxHost::Answer::Ok;
    const QString archive = Dir(QStringLiteral("copia.zip"));
    // The cards are archived with the password "giusta", the one the cases below type as the right
    // password.
    ASSERT_TRUE(CardBackup::Backup(cards, archive, ZipLevel::Fastest, AsBytes(std::string_view("giusta"))));
    const QByteArray made = ReadBytes(archive);
    QByteArray damaged = made;
    // The first entry's data starts after the 30-byte local header, its name and its extra field.
    // The XOR changes the 40 bytes that begin 212 bytes into it.
    const qsizetype data = 30 + Get16(made, 26) + Get16(made, 28);
    for (qsizetype at = data + 12 + 200; at < data + 12 + 240; ++at)
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    const QString damagedArchive = Dir(QStringLiteral("danneggiato.zip"));
    ASSERT_TRUE(WriteBytes(damagedArchive, damaged));
    const QString notZip = Dir(QStringLiteral("testo.zip"));
    ASSERT_TRUE(WriteBytes(notZip, "just some text, no archive"));
    const QString readOnly = Dir(QStringLiteral("solalettura"));
    ASSERT_TRUE(QDir().mkdir(readOnly));
    // The folder can be read and entered but not written by its owner.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // "nuova" does not exist. The restore would make both levels, and they must be gone
    // afterwards.
    const QString newFolder = Dir(QStringLiteral("nuova/Schede"));
    const QString ini = Dir(QStringLiteral("Norvella.ini"));

    const Messages& m = shell.messages;
    const struct {
        const char* what;
        QString archive;
        const char* password;
        QString folder;
        QString message;
    } cases[] = {
        {"wrong password", archive, "sbagliata", newFolder, m.Text(Messages::Id::PasswordMismatch)},
        {"no password", archive, "", newFolder, m.Text(Messages::Id::TypePassword)},
        {"damaged archive", damagedArchive, "giusta", newFolder, FixedTexts::Text(FixedTexts::Id::RestoreDamaged).arg(damagedArchive)},
        {"not an archive", notZip, "giusta", newFolder, FixedTexts::Text(FixedTexts::Id::RestoreDamaged).arg(notZip)},
        {"missing archive", Dir(QStringLiteral("sparito.zip")), "giusta", newFolder, m.Text(Messages::Id::CannotOpenFile)},
        {"folder under a file", archive, "giusta", ini + QStringLiteral("/Schede"),
         FixedTexts::Text(FixedTexts::Id::RestoreFolderNotWritable).arg(ini + QStringLiteral("/Schede"))},
        {"folder is a file", archive, "giusta", ini, FixedTexts::Text(FixedTexts::Id::RestoreFolderNotWritable).arg(ini)},
        {"read-only folder", archive, "giusta", readOnly, FixedTexts::Text(FixedTexts::Id::RestoreFolderNotWritable).arg(readOnly)},
        // The system's own folders, which no one writes into, the superuser neither.
        {"system folder", archive, "giusta", QStringLiteral("/sys/kernel"),
         FixedTexts::Text(FixedTexts::Id::RestoreFolderNotWritable).arg(QStringLiteral("/sys/kernel"))},
        {"process folder", archive, "giusta", QStringLiteral("/proc"),
         FixedTexts::Text(FixedTexts::Id::RestoreFolderNotWritable).arg(QStringLiteral("/proc"))},
    };
    Open();
    window->PageControl1->setCurrentIndex(TFrmBackup::RestorePage);
    const QStringList programFolder = Listing(shell.dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The superuser can write into the read-only folder, so that case proves nothing as root.
        if (c.folder == readOnly && ::geteuid() == 0)
            continue;   // the superuser writes into any folder
        window->ComboBox2->setCurrentText(c.archive);
        window->Edit3->setText(c.folder);
        // Escape empties the field before each case's password. The empty password case then types
        // nothing.
        QTest::keyClick(window->Edit1, Qt::Key_Escape);
        Type(QString::fromLatin1(c.password));
        shell.box.shown.clear();
        QTest::mouseClick(window->SbRest, Qt::LeftButton);
        EXPECT_EQ(BoxTexts(), QStringList{c.message});
        EXPECT_FALSE(QFileInfo::exists(Dir(QStringLiteral("nuova"))));
        // The program folder must list exactly as before, so no folder made for the restore is
        // left behind.
        EXPECT_EQ(Listing(shell.dir.path()), programFolder);
        EXPECT_EQ(Listing(readOnly), QStringList());
    }
    // Write permission comes back so that the folder can be removed afterwards.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(BackupWindow, WithoutUmbrixPermissionTheFieldIsPlain)
{
    shell.config.LoadListConf();
    shell.config.PutIniLine(45, QStringLiteral("NorvUmbrixAlgorithmControl = False"));
    Open();
    EXPECT_FALSE(window->Cb1->isEnabled());
    EXPECT_FALSE(window->Cb1->isChecked());
    EXPECT_FALSE(window->Edit1->ProtectedDisplay());
}

} // namespace
