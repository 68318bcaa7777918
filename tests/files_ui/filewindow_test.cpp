/*
 * GUI tests for the file-encryption window TFrmCifrafile, driven with gtest and QTest. The
 * FileWindow fixture builds ShellServices and FileServices over recording fakes for the message
 * box, clipboard and site opener. It replaces the hand-over, file chooser and folder chooser with
 * lambdas that return the fixture's handedOver, chosen and chosenFolder, so each test sets those
 * fields before the window pulls them. Tests fill the list, type the password twice, click a run
 * button, wait for the idle signal and check the disk, the recorded messages and the password
 * lists. ProgramLayout places a program folder among user files to show the program's own files
 * stay out of every list and run.
 */
#include "app/shellservices.h"
#include "files/filesfixture.h"
#include "files/ui/fileservices.h"
#include "files/ui/tfrmcifrafile.h"
#include "foundation/fixedtexts.h"
#include "platform/desktopintegration.h"
#include "platform/desktopsiteopener.h"
#include "secureinput/ui/taklledit.h"
#include "support/fakedesktopopener.h"
#include "support/recordingsiteopener.h"
#include "support/waitfor.h"
#include "workspace/temppasswordlists.h"
#include "workspace/workspacefixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <memory>

namespace {

// Writes a one-byte file at path; the tests use it to put a plain file where a folder is expected.
void Touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}

// The window is declared last among the owned objects, so it is destroyed before the services and
// lists it was built over.
class FileWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both ciphers get random keys before TempPasswordLists is built over them.
        Rnd.RandomKey();
        Rnd2.RandomKey();
        lists = std::make_unique<TempPasswordLists>(Lv_list, Lv_report, Rnd, Rnd2);
        MakeWindow(shell.dir.path());
    }

    // The window of a program whose folder is programFolder.
    void MakeWindow(const QString& programFolder)
    {
        // The window goes first because it is built over services, and services goes before the
        // ShellServices it wraps is replaced.
        window.reset();
        services.reset();
        // folderOpener is dereferenced here, so a test that changes it must call MakeWindow again
        // for the change to reach the window.
        shellServices = std::make_unique<ShellServices>(shell.config, shell.language, shell.messages, shell.box,
                                                        shell.sounds, clipboard, *folderOpener, programFolder);
        shellServices->tempLists = lists.get();
        services = std::make_unique<FileServices>(*shellServices);
        // std::exchange hands the list over once and empties it, so a later Show takes nothing
        // unless the test sets handedOver again.
        services->takeHandedOver = [this] { return std::exchange(handedOver, {}); };
        // The chooser ignores its parent and request and returns whatever the test stored, so a
        // click on a choose button needs no dialog.
        services->chooseFiles = [this](QWidget*, const FileRequest&) { return chosen; };
        services->chooseFolder = [this](QWidget*, const QString&) { return chosenFolder; };
        window = std::make_unique<TFrmCifrafile>(*services);
    }

    void Show()
    {
        window->show();
        // A fatal assertion here returns only from Show; the calling test then carries on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Both lookups go by object name and give nullptr when no child of that type has the name.
    TAklEdit* Field(const char* name) { return window->findChild<TAklEdit*>(QString::fromLatin1(name)); }
    QPushButton* Button(const char* name) { return window->findChild<QPushButton*>(QString::fromLatin1(name)); }

    // Edit1 takes the password and Edit3 its repetition; the refusal test types different values
    // to get the mismatch message.
    void TypePassword(const QString& one, const QString& two)
    {
        Field("Edit1")->setFocus();
        QTest::keyClicks(Field("Edit1"), one);
        Field("Edit3")->setFocus();
        QTest::keyClicks(Field("Edit3"), two);
    }

    // Clicks a run button and waits until the window is idle again.
    void Run(const char* button)
    {
        // The spy exists before the click, so an idle emitted during the click is not lost; if the
        // run already ended inside the click, Busy is false and nothing is awaited.
        QSignalSpy idle(window.get(), &TFrmCifrafile::idle);
        QTest::mouseClick(Button(button), Qt::LeftButton);
        if (window->Busy()) {
            ASSERT_TRUE(idle.wait(20000));
        }
    }

    // Sends a drag-enter and then a drop carrying file URLs, asserting that the enter was
    // accepted; the events do not own the mime data, so the helper deletes it after both.
    void Drop(const QStringList& paths)
    {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data->setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(window.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(window.get(), &drop);
        delete data;
    }

    // Text of the latest recorded message box, or an empty string when none was shown.
    QString LastMessage() const { return shell.box.shown.isEmpty() ? QString() : shell.box.shown.last().text; }

    ShellFixture shell;
    MemoryClipboard clipboard;
    RecordingSiteOpener sites;
    SiteOpener* folderOpener = &sites;   // what shows folders to the window made next
    TLbRijndael Rnd{cmCBC, ks256}, Rnd2{cmCBC, ks256};
    QList<ListViewItem> Lv_list, Lv_report;
    std::unique_ptr<TempPasswordLists> lists;
    std::unique_ptr<ShellServices> shellServices;
    std::unique_ptr<FileServices> services;
    std::unique_ptr<TFrmCifrafile> window;
    FilesFolder folder;
    QStringList handedOver;
    QStringList chosen;
    QString chosenFolder;
};

// A program folder as it is shipped, in a folder of the user's beside other files.
struct ProgramLayout {
    QTemporaryDir parent;
    // Declared after parent, so the temporary folder exists before its path is used here.
    QString program = parent.filePath(QStringLiteral("Norvella"));
    QStringList programFiles;
    QStringList siblings;

    ProgramLayout()
    {
        // Program files sit at top level and in nested subfolders, while one sibling folder's name
        // only begins with the program folder's name, so a bare prefix test on paths would wrongly
        // drop it.
        for (const char* name : {"Norvella", "Updater", "Norvella.ini", "NorvellaNet.so", "Cifra.ico", "tips.ini",
                                 "Dizionari/Italiano/ita.vdt", "Dizionari/Inglese/uka.vdt", "Lingue/English.pkg",
                                 "Schede/Banca.tlq", "Aiuto/indice.html"})
            programFiles << Write(program + QLatin1Char('/') + QString::fromLatin1(name));
        for (const char* name : {"lettera.txt", "Documenti/conti.ods", "Norvella2/copia.txt"})
            siblings << Write(parent.filePath(QString::fromLatin1(name)));
    }
    // Creates missing parent folders and writes the file's own path as its content, so each file
    // reads back differently and any change is visible.
    static QString Write(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(path.toUtf8());
        return path;
    }
    // Every file under the program folder is there, as it was, and none was encrypted.
    void ExpectProgramUntouched() const
    {
        QStringList now;
        QDirIterator it(program, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            now << it.next();
        now.sort();
        QStringList expected = programFiles;
        expected.sort();
        EXPECT_EQ(now, expected);
        for (const QString& file : programFiles)
            EXPECT_EQ(FilesFolder::Read(file), file.toUtf8()) << file.toStdString();
    }
};

TEST_F(FileWindow, HandedOverAndDroppedFilesEnterTheList)
{
    // The .tlq card and a plain file are handed over, but only a.txt enters the list (count 1);
    // dropping c and a again raises the count to 2, not 3, so a path already listed is not added
    // twice.
    const QString a = folder.Write(QStringLiteral("a.txt"), "a");
    const QString card = folder.Write(QStringLiteral("b.tlq"), "b");
    const QString c = folder.Write(QStringLiteral("c.txt"), "c");
    handedOver = {card, a};
    Show();
    ASSERT_EQ(window->List().Count(), 1);
    EXPECT_EQ(window->findChild<QTreeWidget*>(QStringLiteral("Lw2"))->topLevelItem(0)->text(1), QStringLiteral("a.txt"));
    Drop({c, a});
    EXPECT_EQ(window->List().Count(), 2);
    EXPECT_EQ(window->findChild<QTreeWidget*>(QStringLiteral("Lw2"))->topLevelItemCount(), 2);
}

// The compression page shows the two packing-password settings as "OK" or "NO" with the on or
// off picture, read again at every show.
TEST_F(FileWindow, TheCompressionPageShowsThePackingPasswordSettings)
{
    // Each case gives the two settings written and the text expected for each; the third case
    // writes lowercase "true" for the second setting and expects "NO", so only "True" counts.
    const struct {
        const char* random;
        const char* ask;
        const char* genpas;
        const char* inspas;
    } cases[] = {
        {"True", "True", "OK", "OK"},
        {"False", "True", "NO", "OK"},
        {"True", "true", "OK", "NO"},
    };
    QLabel missing;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.random) + "/" + c.ask);
        shell.config.SetLine(87, QStringLiteral("NorvCompressionRandomPassword = ") + QLatin1String(c.random));
        shell.config.SetLine(88, QStringLiteral("NorvCompressionPasswordFile = ") + QLatin1String(c.ask));
        ASSERT_TRUE(shell.config.Save());
        Show();
        const auto label = [&](const char* name) {
            auto* l = window->findChild<QLabel*>(QString::fromLatin1(name));
            return l ? l : &missing;
        };
        EXPECT_EQ(label("lab_comp5")->text(), QStringLiteral("Generazione password random:"));
        EXPECT_EQ(label("lab_comp6")->text(), QStringLiteral("Inserimento password random:"));
        EXPECT_EQ(label("Lab_genpas")->text(), QLatin1String(c.genpas));
        EXPECT_EQ(label("Lab_inspas")->text(), QLatin1String(c.inspas));
        // The picture's icon property is compared with the value for the OK state or the one for
        // NO, following the text expected in the same case.
        EXPECT_EQ(label("Image5")->property("icon").toInt(), QLatin1String(c.genpas) == QLatin1String("OK") ? 48 : 60);
        EXPECT_EQ(label("Image7")->property("icon").toInt(), QLatin1String(c.inspas) == QLatin1String("OK") ? 48 : 60);
        // Hidden so the next case's Show shows the window again and reads the settings anew.
        window->hide();
    }
}

TEST_F(FileWindow, EncryptsAndDecryptsTheListUnderOnePassword)
{
    // Two files of different sizes, 5000 bytes and its first 77, so both a long and a short body
    // must survive the round trip.
    const QByteArray bytes = FilesFolder::Pattern(5000);
    const QString a = folder.Write(QStringLiteral("a.bin"), bytes);
    const QString b = folder.Write(QStringLiteral("b.bin"), bytes.left(77));
    chosen = {a, b};
    Show();
    // Without files the password field takes no typing.
    QTest::keyClicks(Field("Edit1"), QStringLiteral("zz"));
    EXPECT_EQ(Field("Edit1")->PasswordLength(), 0);
    // The click takes the chosen list, a and b, through the stubbed file chooser.
    QTest::mouseClick(Button("SbCifrafile"), Qt::LeftButton);
    ASSERT_EQ(window->List().Count(), 2);

    TypePassword(QStringLiteral("Segreto9"), QStringLiteral("Segreto9"));
    Run("SbCif");
    EXPECT_EQ(LastMessage(), QStringLiteral("La selezione è stata cifrata!"));
    // Every file of the folder is encrypted: the folder carries the mark.
    EXPECT_EQ(folder.Names(), QStringList({"a.bin.Criptato", "b.bin.Criptato", "desktop.ini"}));
    // desktop.ini appears only because every file of the folder was encrypted, and it names the
    // program's icon.
    EXPECT_TRUE(FilesFolder::Read(folder.Path(QStringLiteral("desktop.ini"))).contains("Cifra.ico"));
    EXPECT_TRUE(window->List().IsEmpty());
    EXPECT_EQ(Field("Edit1")->PasswordLength(), 0);
    // The password is listed once, labelled with a file encrypted under it.
    ASSERT_EQ(lists->files.Count(), 1);
    EXPECT_EQ(lists->files.Caption(0), a);
    // The single entry holds the password in the form FilePassword gives it, captioned with the
    // first file of the run.
    EXPECT_EQ(lists->files.Password(0), FilePassword("Segreto9"));

    Drop({a + QStringLiteral(".Criptato"), b + QStringLiteral(".Criptato")});
    TypePassword(QStringLiteral("Segreto9"), QStringLiteral("Segreto9"));
    Run("SbDecif");
    EXPECT_EQ(LastMessage(), QStringLiteral("La selezione è stata decifrata!"));
    // After decryption the encrypted copies and desktop.ini are gone and only the two originals
    // remain.
    EXPECT_EQ(folder.Names(), QStringList({"a.bin", "b.bin"}));
    EXPECT_EQ(FilesFolder::Read(a), bytes);
}

TEST_F(FileWindow, OnlyTabReachingTheHiddenStopStartsARun)
{
    // The focus comes back to the hidden stop when a message box or a file dialog closes over the
    // window: that must not start a run over the list; Tab from the confirmation does.
    const QString a = folder.Write(QStringLiteral("a.bin"), FilesFolder::Pattern(300));
    chosen = {a};
    Show();
    QTest::mouseClick(Button("SbCifrafile"), Qt::LeftButton);
    ASSERT_EQ(window->List().Count(), 1);
    TypePassword(QStringLiteral("Segreto9"), QStringLiteral("Segreto9"));
    auto* stop = window->findChild<QLineEdit*>(QStringLiteral("Edit5"));
    ASSERT_NE(stop, nullptr);
    // Three focus reasons other than Tab, standing for a closing box or dialog; two rounds of
    // processEvents give any deferred start the chance to run before the checks.
    for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason, Qt::OtherFocusReason}) {
        stop->setFocus(reason);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(window->Busy()) << reason;
        EXPECT_EQ(folder.Names(), QStringList({"a.bin"})) << reason;
    }
    QSignalSpy idle(window.get(), &TFrmCifrafile::idle);
    // Tab from the confirmation field moves focus on to the hidden stop with the Tab reason, the
    // one that starts the run.
    Field("Edit3")->setFocus();
    QTest::keyClick(Field("Edit3"), Qt::Key_Tab);
    QCoreApplication::processEvents();
    if (window->Busy()) {
        ASSERT_TRUE(idle.wait(20000));
    }
    EXPECT_EQ(LastMessage(), QStringLiteral("La selezione è stata cifrata!"));
}

TEST_F(FileWindow, WhileARunGoesTheFieldsTheListAndCloseAreLocked)
{
    // 24 << 20 is 25165824 bytes, large enough that the run is still going when the locks are
    // checked right after the click.
    handedOver = {folder.Write(QStringLiteral("big.bin"), FilesFolder::Pattern(24 << 20))};
    Show();
    TypePassword(QStringLiteral("chiave1"), QStringLiteral("chiave1"));
    QSignalSpy idle(window.get(), &TFrmCifrafile::idle);
    QTest::mouseClick(Button("SbCif"), Qt::LeftButton);
    ASSERT_TRUE(window->Busy());
    // The password was read once at the start: nothing can change it, nor the list, meanwhile.
    EXPECT_FALSE(Field("Edit1")->isEnabled());
    EXPECT_FALSE(Field("Edit3")->isEnabled());
    EXPECT_FALSE(window->findChild<QTreeWidget*>(QStringLiteral("Lw2"))->isEnabled());
    EXPECT_FALSE(Button("SbCif")->isEnabled());
    EXPECT_TRUE(Button("SbStop")->isEnabled());
    // Closing is refused while a run goes: the window stays visible and only the idle wait ends
    // the run.
    window->reject();
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(idle.wait(60000));
    EXPECT_EQ(LastMessage(), QStringLiteral("La selezione è stata cifrata!"));
    EXPECT_TRUE(Field("Edit1")->isEnabled());
    // At idle the fields unlock again and the stop button is disabled.
    EXPECT_FALSE(Button("SbStop")->isEnabled());
}

TEST_F(FileWindow, RefusalsWriteNothing)
{
    const QString a = folder.Write(QStringLiteral("a.bin"), "plain");
    folder.Write(QStringLiteral("a.bin.Criptato"), "older");
    handedOver = {a};
    Show();
    // Different texts in the two fields give the mismatch message before anything is written.
    TypePassword(QStringLiteral("uno11"), QStringLiteral("due22"));
    Run("SbCif");
    EXPECT_EQ(LastMessage(), QStringLiteral("La password non corrisponde!"));

    // An existing output is replaced only when the user agrees.
    window->hide();
    handedOver = {a};
    Show();
    TypePassword(QStringLiteral("uno11"), QStringLiteral("uno11"));
    shell.box.answer = MessageBoxHost::Answer::No;
    Run("SbCif");
    // The No answer refuses replacement: the message names the existing output and both files keep
    // their contents.
    EXPECT_TRUE(LastMessage().contains(a + QStringLiteral(".Criptato")));
    EXPECT_EQ(FilesFolder::Read(a + QStringLiteral(".Criptato")), QByteArrayLiteral("older"));
    EXPECT_EQ(FilesFolder::Read(a), QByteArrayLiteral("plain"));
}

TEST_F(FileWindow, AFolderSearchKeepsTheWindowOpenUntilItEnds)
{
    QDir(folder.dir.path()).mkdir(QStringLiteral("many"));
    // 3000 files make the search long enough that it may still run after StartSearch returns.
    for (int i = 0; i < 3000; ++i)
        folder.Write(QStringLiteral("many/f%1").arg(i), "x");
    Show();
    QSignalSpy idle(window.get(), &TFrmCifrafile::idle);
    window->StartSearch(folder.Path(QStringLiteral("many")), FileList::Kind::Encrypt);
    // Close is tried only while the search runs; it must leave the window open, and the search
    // must then finish.
    if (window->Busy()) {
        window->reject();
        EXPECT_TRUE(window->isVisible());
        ASSERT_TRUE(idle.wait(20000));
    }
    EXPECT_EQ(window->List().Count(), 3000);
    EXPECT_TRUE(window->List().FromSearch());
    // With the search over, the same close hides the window.
    window->reject();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(FileWindow, TheFirstEncryptionAssociatesEncryptedFilesOnceTheyAreThere)
{
    namespace DI = DesktopIntegration;
    QTemporaryDir home;
    DI::Roots roots;
    roots.dataHome = home.filePath(QStringLiteral("data"));
    roots.configHome = home.filePath(QStringLiteral("config"));
    DI::Program program{QStringLiteral("/opt/Norvella/Norvella"), QStringLiteral("/opt/Norvella"), QByteArray("\x89PNG", 4)};
    int asked = 0;
    // Counts each request to associate and registers the encrypted type under the temporary roots
    // instead of the user's.
    services->associate = [&] {
        ++asked;
        return DI::RegisterType(roots, DI::FileType::Encrypted, program);
    };
    QStringList modals;
    // The refusal dialog dims the main window while it shows, and Ok (clicked) closes it.
    QList<bool> dims;
    QList<bool> dimsWhileShown;
    shellServices->dimMainWindow = [&](bool on) { dims << on; };
    // Records the dialog's name and schedules, on the dialog's own event loop, a step that waits
    // for it to show, copies the dims seen so far and clicks SbOk; exec blocks until then.
    shellServices->showModal = [&](QDialog* dialog) {
        modals << dialog->objectName();
        QTimer::singleShot(0, dialog, [&, dialog] {
            if (QTest::qWaitForWindowExposed(dialog))
                dimsWhileShown = dims;
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("SbOk")), Qt::LeftButton);
        });
        dialog->exec();
    };
    const auto encrypt = [&](const char* name) {
        handedOver = {folder.Write(QString::fromLatin1(name), "x")};
        Show();
        TypePassword(QStringLiteral("chiave1"), QStringLiteral("chiave1"));
        Run("SbCif");
        window->hide();
    };
    // Refused: a file holds the place of the MIME folder. The run goes on; the next one tries again.
    QDir().mkpath(roots.dataHome);
    const QString blocker = roots.dataHome + QStringLiteral("/mime");
    // A plain file where the MIME folder must be created makes the registration fail.
    Touch(blocker);
    encrypt("a.bin");
    EXPECT_EQ(modals, QStringList{"FrmUac"});
    EXPECT_EQ(dimsWhileShown, QList<bool>{true});
    // The main window is dimmed once while the refusal dialog shows and undimmed after, while the
    // encryption itself still succeeds.
    EXPECT_EQ(dims, QList<bool>({true, false}));
    EXPECT_EQ(LastMessage(), QStringLiteral("La selezione è stata cifrata!"));
    EXPECT_FALSE(DI::IsTypeRegistered(roots, DI::FileType::Encrypted));
    const auto optionsFlag = [&] {
        return shell.config.ReadString(QStringLiteral("NorvopziExstensionShellDouble1"), QString());
    };
    // After the refusal the options setting says "False", so the next run asks again.
    EXPECT_EQ(optionsFlag(), QStringLiteral("False"));

    QFile::remove(blocker);
    encrypt("b.bin");
    // With the blocker gone the second run registers the type and sets both settings to "True".
    EXPECT_TRUE(DI::IsTypeRegistered(roots, DI::FileType::Encrypted));
    EXPECT_EQ(shell.config.ReadString(QStringLiteral("NorvExstensionShellpopupmenu1"), QString()), QStringLiteral("True"));
    // The options window reads the same registration from its own flag.
    EXPECT_EQ(optionsFlag(), QStringLiteral("True"));
    encrypt("c.bin");
    // The third run does not ask again once the type is registered: two requests in all.
    EXPECT_EQ(asked, 2);
    // The options window takes it off again: only the files written here go.
    EXPECT_TRUE(DI::RemoveType(roots, DI::FileType::Encrypted));
    // Every file path the registration reports is gone after removal.
    for (const QString& path : DI::TypeFilePaths(roots, DI::FileType::Encrypted))
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
}

TEST_F(FileWindow, TheFolderCommandSaysSoWhenNoFileManagerShowsTheFolder)
{
    const QString a = folder.Write(QStringLiteral("a.txt"), "a");
    handedOver = {a};
    Show();
    auto* list = window->findChild<QTreeWidget*>(QStringLiteral("Lw2"));
    // Clicking the row's centre makes it the current item, which the folder command needs.
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_EQ(list->currentItem(), list->topLevelItem(0));

    QTest::mouseClick(Button("SbDir"), Qt::LeftButton);
    // The opener received the folder holding the selected file, and success shows no message.
    EXPECT_EQ(sites.folders, QStringList{folder.dir.path()});
    EXPECT_TRUE(shell.box.shown.isEmpty());

    // When the opener reports that no file manager started, the folder is still requested and one
    // message names it.
    sites.fileManagerStarts = false;
    QTest::mouseClick(Button("SbDir"), Qt::LeftButton);
    EXPECT_EQ(sites.folders.size(), 2);
    ASSERT_EQ(shell.box.shown.size(), 1);
    EXPECT_EQ(LastMessage(), FixedTexts::Text(FixedTexts::Id::NoFileManager).arg(folder.dir.path()));
}

// With the desktop's own opener, which looks for a file manager for seconds and then finds none:
// the command returns at once (the window takes clicks while the opener looks), and says that
// no file manager showed the folder once the opener has given up.
TEST_F(FileWindow, TheFolderCommandWaitsForNoOpenerAndTellsItsLateFailure)
{
    // The fake opener keeps looking until Release, then reports failure.
    FakeDesktopOpener opener(FakeDesktopOpener::GivesUpWhenReleased());
    DesktopSiteOpener desktopSites;
    // The window must be rebuilt so it takes the desktop opener instead of the recording one.
    folderOpener = &desktopSites;
    MakeWindow(shell.dir.path());
    handedOver = {folder.Write(QStringLiteral("a.txt"), "a")};
    Show();
    auto* list = window->findChild<QTreeWidget*>(QStringLiteral("Lw2"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    ASSERT_EQ(list->currentItem(), list->topLevelItem(0));

    QElapsedTimer click;
    click.start();
    QTest::mouseClick(Button("SbDir"), Qt::LeftButton);
    // Far below the seconds a waiting command held the window for.
    EXPECT_LT(click.elapsed(), 2000) << "the command waited for the desktop's opener";
    ASSERT_TRUE(WaitFor([&] { return !opener.Argument().isEmpty(); }, "the opener started on the file's folder"));
    // The opener is given the folder as a fully encoded file URL.
    EXPECT_EQ(opener.Argument(), QUrl::fromLocalFile(folder.dir.path()).toString(QUrl::FullyEncoded));
    // This command's Information message, shown while the opener still looks, proves the window
    // kept taking clicks.
    QTest::mouseClick(Button("SbFile"), Qt::LeftButton);   // while it still looks
    ASSERT_EQ(shell.box.shown.size(), 1);
    EXPECT_EQ(shell.box.shown[0].type, MessageBoxHost::Type::Information);

    // Only after the opener gives up does the late Warning appear, with the same text as the
    // recording opener's failure.
    opener.Release();
    ASSERT_TRUE(WaitFor([&] { return shell.box.shown.size() == 2; }, "the message that no file manager showed the folder"));
    EXPECT_EQ(shell.box.shown[1].type, MessageBoxHost::Type::Warning);
    EXPECT_EQ(shell.box.shown[1].text, FixedTexts::Text(FixedTexts::Id::NoFileManager).arg(folder.dir.path()));
}

// A folder that holds the program's folder, chosen by argument, by "Cartella +" or by dropping
// (named through "..", a trailing separator or a link): its other files are encrypted, the
// program's are never listed, encrypted or deleted, and the user is told why.
TEST_F(FileWindow, AFolderHoldingTheProgramFolderLeavesTheProgramOut)
{
    const struct {
        const char* way;
        QString (*name)(const ProgramLayout&);
    } ways[] = {
        {"argument", [](const ProgramLayout& l) { return l.parent.path(); }},
        {"Cartella +", [](const ProgramLayout& l) { return l.program + QStringLiteral("/../"); }},
        {"drop", [](const ProgramLayout& l) {
             const QString link = l.parent.path() + QStringLiteral("-link");
             // Any link left from an earlier pass is removed so QFile::link can create it.
             QFile::remove(link);
             QFile::link(l.parent.path(), link);
             return link;
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        ProgramLayout layout;
        // The program folder is given with a trailing separator, so exclusion must not depend on
        // its exact spelling.
        MakeWindow(layout.program + QLatin1Char('/'));
        shell.box.shown.clear();
        const QString parent = way.name(layout);
        // The spy exists before the hand-over, so a search that ends during Show still counts and
        // nothing is awaited.
        QSignalSpy idle(window.get(), &TFrmCifrafile::idle);
        if (std::string_view(way.way) == "argument")
            handedOver = {parent};
        Show();
        if (std::string_view(way.way) == "Cartella +") {
            chosenFolder = parent;
            QTest::mouseClick(Button("SbCifradir"), Qt::LeftButton);
        } else if (std::string_view(way.way) == "drop") {
            Drop({parent});
        }
        if (idle.isEmpty()) {
            ASSERT_TRUE(idle.wait(20000));
        }
        // Only the three siblings are listed, one of them in a folder whose name begins with the
        // program folder's name.
        ASSERT_EQ(window->List().Count(), layout.siblings.size());
        for (const FileList::Entry& e : window->List().Entries())
            EXPECT_FALSE(e.name.startsWith(QLatin1String("Norvella")) || e.path.contains(QLatin1String("/Norvella/")))
                << e.path.toStdString();
        // One message names the program folder left out of the list.
        EXPECT_EQ(LastMessage(), FixedTexts::Text(FixedTexts::Id::FilesProgramLeftOut).arg(layout.program));

        TypePassword(QStringLiteral("Segreto9"), QStringLiteral("Segreto9"));
        Run("SbCif");
        EXPECT_EQ(LastMessage(), QStringLiteral("La selezione è stata cifrata!"));
        for (const QString& sibling : layout.siblings) {
            EXPECT_FALSE(QFile::exists(sibling)) << sibling.toStdString();
            EXPECT_TRUE(QFile::exists(sibling + QStringLiteral(".Criptato"))) << sibling.toStdString();
        }
        // After the run every sibling is replaced by its encrypted copy, while the program folder
        // keeps exactly the files it had.
        layout.ExpectProgramUntouched();
        window->hide();
        QFile::remove(layout.parent.path() + QStringLiteral("-link"));
    }
}

// Files of the program's folder chosen one by one, dropped or handed over never enter the list.
TEST_F(FileWindow, TheProgramsOwnFilesNeverEnterTheList)
{
    ProgramLayout layout;
    // The program folder without a trailing separator, unlike the folder test.
    MakeWindow(layout.program);
    const QString ini = layout.program + QStringLiteral("/Norvella.ini");
    // Reaches Updater through "Documenti/..", so the exclusion must see through the detour.
    const QString updater = layout.parent.filePath(QStringLiteral("Documenti/../Norvella/Updater"));
    handedOver = {ini, layout.siblings[0]};
    Show();
    // Of the settings file and one sibling only the sibling is listed, with one message.
    EXPECT_EQ(window->List().Count(), 1);
    EXPECT_EQ(LastMessage(), FixedTexts::Text(FixedTexts::Id::FilesProgramLeftOut).arg(layout.program));

    shell.box.shown.clear();
    Drop({updater, layout.siblings[1]});
    // Each way adds exactly one sibling and one message for the program file it turned away.
    EXPECT_EQ(window->List().Count(), 2);
    EXPECT_EQ(shell.box.shown.size(), 1);

    shell.box.shown.clear();
    chosen = {layout.program + QStringLiteral("/Dizionari/Italiano/ita.vdt"), layout.siblings[2]};
    QTest::mouseClick(Button("SbCifrafile"), Qt::LeftButton);
    EXPECT_EQ(window->List().Count(), 3);
    EXPECT_EQ(shell.box.shown.size(), 1);
    // Only the three siblings ever entered the list.
    for (const FileList::Entry& e : window->List().Entries())
        EXPECT_TRUE(layout.siblings.contains(e.path)) << e.path.toStdString();
}

TEST_F(FileWindow, ScreenshotOnRequest)
{
    // The test runs only when the environment variable names a file to save the window's picture
    // in.
    const QString target = qEnvironmentVariable("NORVELLA_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "set NORVELLA_SCREENSHOT to a file name to take one";
    handedOver = {folder.Write(QStringLiteral("lettera.txt"), "x"), folder.Write(QStringLiteral("foto.jpg"), "y")};
    Show();
    QTest::keyClicks(Field("Edit1"), QStringLiteral("Segreto9"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->grab().save(target);
}

} // namespace
