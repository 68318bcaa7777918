#include "appfixture.h"

#include "app/mainstatus.h"
#include "app/commandpictures.h"

#include "app/configtemplate.h"
#include "app/imagelist.h"
#include "app/languagetable.h"
#include "app/ui/cardlock.h"
#include "app/ui/deferrediconstyle.h"
#include "app/ui/extraswiring.h"
#include "app/ui/grayoverlay.h"
#include "app/ui/mainlayout.h"
#include "app/ui/tfrmglass.h"
#include "app/ui/tfrmhelp.h"
#include "app/ui/tfrmintro.h"
#include "app/ui/tfrmlanguage.h"
#include "app/ui/findingwiring.h"
#include "app/ui/panelcharts.h"
#include <QScrollArea>
#include <QScrollBar>
#include "app/ui/windowlaunchers.h"
#include "common/ui/screenfit.h"
#include "card/ui/cardactions.h"
#include "card/ui/tfrmapri.h"
#include "card/ui/tfrmsalva.h"
#include "common/ui/tfrmuac.h"
#include "files/ui/tfrmcifrafile.h"
#include "support/realmessagebox.h"
#include "support/testrandomsources.h"
#include "support/waitfor.h"
#include "workspace/personalalphabet.h"
#include "workspace/ui/cardfinding.h"
#include "workspace/ui/expirypie.h"
#include "workspace/ui/tfrmgruppi.h"
#include "workspace/ui/tfrmpasw.h"

#include <gtest/gtest.h>

#include "common/ui/elidedlabel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyleFactory>
#include <QWidgetAction>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QScreen>
#include <QToolTip>
#include <functional>

namespace {

QMenu* TopMenu(TFrmMain& main, const char* name)
{
    return main.menuBar()->findChild<QMenu*>(QString::fromLatin1(name));
}

void WriteConfigLine(const QString& folder, int line, const QString& text)
{
    QStringList lines = ConfigTemplate::Lines();
    lines[line] = text;
    ConfigFile::WriteLines(folder + QStringLiteral("Norvella.ini"), lines);
}

// ---------------------------------------------------------------- start-up

TEST(MainWindowStart, FirstStartWritesTheTemplateBeforeTheWindowIsShown)
{
    AppFixture f;
    f.app->Create();
    EXPECT_FALSE(f.Main().isVisible());
    QFile golden(QStringLiteral(NORVELLA_SOURCE_DIR "/data/Norvella.ini.golden"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.ReadFile(QStringLiteral("Norvella.ini")), golden.readAll());

    f.Main().show();
    EXPECT_EQ(f.Main().windowTitle(), QStringLiteral("Norvella Freeware 4.0 Professional"));
    // Menu headings, actions and their hints are rows of the language table.
    EXPECT_EQ(TopMenu(f.Main(), "File1")->title(), f.app->Lingua(0));
    EXPECT_EQ(TopMenu(f.Main(), "File1")->title(), QStringLiteral("&File"));
    EXPECT_EQ(TopMenu(f.Main(), "Aiuto1")->title(), QStringLiteral("&Aiuto"));
    EXPECT_EQ(f.Main().Action(ActionId::Nuovascheda)->text(), QStringLiteral("&Nuova scheda..."));
    EXPECT_EQ(f.Main().Action(ActionId::Nuovascheda)->toolTip(), QStringLiteral("Nuova scheda"));
    EXPECT_EQ(f.Main().Action(ActionId::Vorlex)->toolTip(), QStringLiteral("Norvella Vorlex Algorithm"));
    EXPECT_EQ(f.Main().Action(ActionId::Nuovascheda)->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
    EXPECT_EQ(f.Main().Action(ActionId::Grigliapas)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F7")));
    EXPECT_EQ(f.Main().Action(ActionId::About)->shortcut(), QKeySequence(QStringLiteral("F7")));
    // Card commands wait for a card; the printer set-up and the exit are always there.
    EXPECT_FALSE(f.Main().Action(ActionId::Salvscheda)->isEnabled());
    EXPECT_FALSE(f.Main().Action(ActionId::Riepilog)->isEnabled());
    EXPECT_TRUE(f.Main().Action(ActionId::FilePrintSetup1)->isEnabled());
    // The tool bars show the same action objects as the menus.
    EXPECT_TRUE(f.Main().Layout().ToolBar1->actions().contains(f.Main().Action(ActionId::Aprischeda)));
    EXPECT_TRUE(f.Main().Layout().ToolBar2->actions().contains(f.Main().Action(ActionId::Opzioni)));
    EXPECT_EQ(f.Main().Layout().Lv_pas->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("IDENTIFICATIVO"));
    // Files written beside the program when missing.
    EXPECT_TRUE(QFile::exists(f.Folder() + QStringLiteral("Cifra.ico")));
    EXPECT_TRUE(f.ReadFile(QStringLiteral("Norvella Sito Web.URL")).startsWith("[InternetShortcut]\r\nURL="));
}

// The web-site shortcut beside the program opens the home page of the server the web links and
// the update check use: the project's by default, the configured one when set.
TEST(MainWindowStart, TheSiteShortcutNamesTheServerOfTheWebLinks)
{
    const struct {
        const char* setting;
        QByteArray url;
    } cases[] = {
        {nullptr, "https://www.norvella-software.it/"},
        {"NorvWebServer = esempio.it/pagina?x=1", "https://esempio.it/"},
        {"NorvWebServer = http://prova.example:8080", "http://prova.example:8080/"},
    };
    for (const auto& c : cases) {
        AppFixture f({}, [&c](const QString& folder) {
            QStringList lines = ConfigTemplate::Lines();
            if (c.setting)
                lines << QString::fromLatin1(c.setting);
            ConfigFile::WriteLines(folder + QStringLiteral("Norvella.ini"), lines);
        });
        f.app->Create();
        f.Main().show();
        EXPECT_EQ(f.ReadFile(QStringLiteral("Norvella Sito Web.URL")), "[InternetShortcut]\r\nURL=" + c.url + "\r\n")
            << c.url.constData();
    }
}

// A start with files opens the main window in the middle of the screen and the file-encryption
// window with the files, both no larger than the screen and wholly on it, leaving room for a
// window manager's title bar (the offscreen screen is 800 x 600).
TEST(MainWindowStart, AStartWithFilesOpensEveryWindowWhollyOnTheScreen)
{
    AppFixture f({QStringLiteral("da-cifrare.txt")});
    f.app->Create();
    f.Main().State().Memo2 = QStringList{f.Folder() + QStringLiteral("da-cifrare.txt")};
    const QRect free = f.Main().screen()->availableGeometry();
    QRect file;
    QMargins fileFrame;
    ModalWatcher watcher([&](QWidget* modal) {
        file = modal->geometry();
        fileFrame = ScreenFit::Frame(modal);
    });
    f.Main().show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.count == 1; }, 10000));
    // Each window with the frame it is placed with (the real one once known, else the allowance).
    const std::pair<QRect, QMargins> windows[] = {{f.Main().geometry(), ScreenFit::Frame(&f.Main())},
                                                  {file, fileFrame}};
    for (const auto& [client, frame] : windows) {
        const QRect withFrame = client.marginsAdded(frame);
        // The title bar always; the whole window wherever it fits.
        EXPECT_GE(withFrame.top(), free.top()) << client.y();
        if (withFrame.width() <= free.width() && withFrame.height() <= free.height()) {
            EXPECT_TRUE(free.contains(withFrame)) << client.x() << "," << client.y() << " " << client.width() << "x"
                                                  << client.height() << " on " << free.width() << "x" << free.height();
        }
    }
    if (f.Main().width() + ScreenFit::kFrameAllowance.width() <= free.width()) {
        EXPECT_LE(std::abs(f.Main().frameGeometry().center().x() - free.center().x()), 8);
    }
}

TEST(MainWindowStart, ExistingFilesBesideTheProgramAreNotRewritten)
{
    AppFixture f({}, [](const QString& folder) {
        for (const char* name : {"Cifra.ico", "Norvella Sito Web.URL"}) {
            QFile file(folder + QString::fromLatin1(name));
            file.open(QIODevice::WriteOnly);
            file.write("mine");
        }
        WriteConfigLine(folder, 95, QStringLiteral("NorvLanguagePack = Italiano"));
    });
    // Nothing to change in the configuration file: it is not even written again.
    const QString iniPath = f.Folder() + QStringLiteral("Norvella.ini");
    const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5));
    {
        QFile ini(iniPath);
        ASSERT_TRUE(ini.open(QIODevice::ReadWrite));
        ASSERT_TRUE(ini.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QByteArray config = f.ReadFile(QStringLiteral("Norvella.ini"));
    f.app->Create();
    f.Main().show();
    EXPECT_EQ(f.ReadFile(QStringLiteral("Cifra.ico")), QByteArray("mine"));
    EXPECT_EQ(f.ReadFile(QStringLiteral("Norvella Sito Web.URL")), QByteArray("mine"));
    EXPECT_EQ(f.ReadFile(QStringLiteral("Norvella.ini")), config);
    EXPECT_EQ(QFileInfo(iniPath).lastModified(), old);
}

TEST(MainWindowStart, WithAPackChosenTheCaptionsComeFromThePack)
{
    AppFixture f({}, [](const QString& folder) {
        QStringList rows = LanguageTable::BuiltInRows();
        rows[0] = QStringLiteral("&Archive");
        rows[1] = QStringLiteral("&New card...");
        rows[87] = QStringLiteral("New card");
        rows[166] = QStringLiteral("IDENTIFIER");
        QDir().mkpath(folder + QStringLiteral("Lingue"));
        ASSERT_TRUE(LanguageTable::WritePack(folder + QStringLiteral("Lingue/English.pkg"), rows));
        WriteConfigLine(folder, 95, QStringLiteral("NorvLanguagePack = English"));
    });
    f.app->Create();
    f.Main().show();
    EXPECT_EQ(TopMenu(f.Main(), "File1")->title(), QStringLiteral("&Archive"));
    EXPECT_EQ(f.Main().Action(ActionId::Nuovascheda)->text(), QStringLiteral("&New card..."));
    EXPECT_EQ(f.Main().Action(ActionId::Nuovascheda)->toolTip(), QStringLiteral("New card"));
    EXPECT_EQ(f.Main().Layout().Lv_pas->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("IDENTIFIER"));
    EXPECT_EQ(f.Main().Layout().TipArea->currentWidget(), f.Main().Layout().Pantip);
    EXPECT_EQ(f.Main().Layout().Lab_pack->text(), QStringLiteral("English language packs is active"));
    EXPECT_EQ(f.Main().Layout().gbpack->title(), QStringLiteral("Norvella Language packs: 1"));
    EXPECT_TRUE(f.box.Texts().isEmpty());
}

TEST(MainWindowStart, ADamagedPackLeavesItalianAndSaysSo)
{
    AppFixture f({}, [](const QString& folder) {
        QDir().mkpath(folder + QStringLiteral("Lingue"));
        ASSERT_TRUE(LanguageTable::WritePack(folder + QStringLiteral("Lingue/Corto.pkg"),
                                             LanguageTable::BuiltInRows().mid(0, 100)));
        WriteConfigLine(folder, 95, QStringLiteral("NorvLanguagePack = Corto"));
    });
    f.app->Create();
    f.Main().show();
    ASSERT_EQ(f.box.Texts().size(), 1);
    EXPECT_EQ(f.box.Texts()[0], QStringLiteral("Errori nel file Pack !"));
    EXPECT_EQ(TopMenu(f.Main(), "File1")->title(), QStringLiteral("&File"));
    EXPECT_NE(f.Main().Layout().TipArea->currentWidget(), f.Main().Layout().Pantip);
}

// ---------------------------------------------------------------- parameters and splash

TEST(MainWindowStart, WithoutParametersTheMenusWaitForTheSplash)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("left over"));
    AppFixture f;
    f.app->Create();
    TFrmMain& main = f.Main();
    main.show();
    QPointer<TFrmIntro> splash = main.Splash();
    ASSERT_TRUE(splash);
    // Shown by the event loop, with the main window.
    QTRY_VERIFY(splash->isVisible());
    // Sized to its caption: never narrower than the picture, and the caption is whole.
    EXPECT_GE(splash->width(), 380);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_FALSE(main.menuBar()->isEnabled());
    EXPECT_FALSE(main.Layout().ToolBar1->isEnabled());
    EXPECT_FALSE(main.Layout().Panel1->isEnabled());
    EXPECT_FALSE(main.Timer(1)->IsActive());
    EXPECT_FALSE(main.Timer(4)->IsActive());
    EXPECT_EQ(splash->Timer()->interval(), 3000);

    QGuiApplication::clipboard()->setText(QStringLiteral("copied meanwhile"));
    QMetaObject::invokeMethod(splash->Timer(), "timeout", Qt::DirectConnection);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_TRUE(main.menuBar()->isEnabled());
    EXPECT_TRUE(main.Layout().ToolBar2->isEnabled());
    EXPECT_TRUE(main.Layout().Panel1->isEnabled());
    EXPECT_TRUE(main.Ripristina1()->isEnabled());
    EXPECT_TRUE(main.Timer(1)->IsActive());
    EXPECT_TRUE(main.Timer(4)->IsActive());
    EXPECT_FALSE(main.State().lab_ses.isEmpty());
    EXPECT_EQ(f.player.played, QStringList());  // "No Sound" in the template
    // Freed once its handler has returned.
    QTRY_VERIFY(!splash);
}

// The extension buttons' pictures are read when first looked at, and are the base style's.
TEST(MainWindowStart, TheStyleGivesTheBaseStylesPictures)
{
    std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
    DeferredIconStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    for (QStyle::StandardPixmap which : {QStyle::SP_ToolBarHorizontalExtensionButton,
                                         QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_MessageBoxWarning}) {
        const QIcon icon = style.standardIcon(which);
        ASSERT_FALSE(icon.isNull()) << which;
        EXPECT_EQ(icon.pixmap(16, 16).toImage(), base->standardIcon(which).pixmap(16, 16).toImage()) << which;
    }
}

TEST(MainWindowStart, ACardParameterOpensTheOpenDialogWithItsPath)
{
    AppFixture f({QStringLiteral("/d/Banca.tlq")});
    f.app->Create();
    EXPECT_EQ(f.Main().Splash(), nullptr);
    QString shownPath;
    bool openDialog = false;
    bool menusEnabled = false;
    bool clocks = false;
    ModalWatcher watcher([&](QWidget* modal) {
        openDialog = qobject_cast<TFrmApri*>(modal) != nullptr;
        shownPath = f.Main().CardSt().Lab_path;
        menusEnabled = f.Main().menuBar()->isEnabled();
        clocks = f.Main().Timer(4)->IsActive();
    });
    f.Main().show();
    EXPECT_TRUE(f.Main().menuBar()->isEnabled());
    QTRY_COMPARE(watcher.count, 1);
    EXPECT_TRUE(openDialog);
    EXPECT_EQ(shownPath, QStringLiteral("/d/Banca.tlq"));
    EXPECT_EQ(f.Main().State().EdCrip, QStringLiteral(".tlq"));
    EXPECT_TRUE(menusEnabled);
    EXPECT_TRUE(clocks);
    QTRY_VERIFY(f.Main().State().Memo2.isEmpty());  // the open dialog clears it when it hides
}

TEST(MainWindowStart, OtherParametersGoToTheFileEncryptionWindow)
{
    QTemporaryDir files;
    const auto make = [&files](const char* name) {
        const QString path = files.filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return path;
    };
    struct Case {
        QStringList parameters;
        QStringList listed;
    };
    const Case cases[] = {
        // The card test looks at the exact lower-case ending.
        {{make("Banca.TLQ")}, {QStringLiteral("Banca.TLQ")}},
        {{make("foto.jpg"), make("altra.tlq"), make("b.txt")}, {QStringLiteral("foto.jpg"), QStringLiteral("b.txt")}},
    };
    for (const Case& c : cases) {
        AppFixture f(c.parameters);
        f.app->Create();
        QString shown;
        QStringList listed;
        ModalWatcher watcher([&](QWidget* modal) {
            shown = modal->objectName();
            if (auto* window = qobject_cast<TFrmCifrafile*>(modal)) {
                for (const FileList::Entry& e : window->List().Entries())
                    listed << e.name;
            }
        });
        f.Main().show();
        QTRY_COMPARE(watcher.count, 1);
        EXPECT_EQ(shown, QStringLiteral("FrmCifrafile"));
        EXPECT_EQ(listed, c.listed);
        EXPECT_TRUE(f.Main().CardSt().Lab_path.isEmpty());
        EXPECT_TRUE(f.Main().State().Memo2.isEmpty());
    }
}

// ---------------------------------------------------------------- dialogs

TEST(MainWindowDialogs, DialogHooksPauseInactivityAndSwitchTheTrayMenu)
{
    AppFixture f({QStringLiteral("--")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    ASSERT_TRUE(main.Timer(1)->IsActive());

    struct Case {
        bool ev3, ev4, entries;
        int expected;
    };
    const Case cases[] = {{true, true, true, 2}, {true, true, false, 0}, {true, false, true, 1}, {false, false, true, 0}};
    for (const Case& c : cases) {
        { SettingsSnapshot changed = main.Settings(); changed.Lab_ev3 = c.ev3; main.UseSettings(changed); }
        { SettingsSnapshot changed = main.Settings(); changed.lab_ev4 = c.ev4; main.UseSettings(changed); }
        main.Card().records.clear();
        if (c.entries)
            AddEntry(main, QStringLiteral("segreto"));
        const int counted = main.Keys().reencryptionCount;
        main.Lock().State().Lbsc = QStringLiteral("10");
        bool timerDuring = true;
        QMenu* trayDuring = nullptr;
        bool minimiseItemDuring = true;
        ModalWatcher watcher([&](QWidget*) {
            timerDuring = main.Timer(1)->IsActive();
            trayDuring = main.TrayMenu();
            minimiseItemDuring = main.Riduciaicona1()->isVisible();
            // Seconds that pass while the dialog is open do not count.
            Ticker(main, 1).Tick();
        });
        f.app->Launchers().ShowGenerator();
        EXPECT_EQ(watcher.count, 1);
        EXPECT_FALSE(timerDuring);
        EXPECT_EQ(trayDuring, main.PopupActionBarEx4());
        EXPECT_FALSE(minimiseItemDuring);
        EXPECT_EQ(main.Lock().State().Lbsc, QStringLiteral("10"));
        EXPECT_TRUE(main.Timer(1)->IsActive());
        EXPECT_EQ(main.TrayMenu(), main.PopupActionBarEx2());
        QTRY_VERIFY(!main.Session().ReencryptionRunning());
        QApplication::processEvents(); // a run asked for while another ran starts from the loop
        QTRY_VERIFY(!main.Session().ReencryptionRunning());
        EXPECT_EQ(main.Keys().reencryptionCount - counted, c.expected) << c.ev3 << c.ev4 << c.entries;
    }
}

// A message box of the program counts as an open dialog for the tray's menu, as the dialogs do:
// under a question alone the tray offers help and links only (not the options window, which
// would open over the question); a box over a dialog, once answered, leaves the dialog menu to
// the dialog still open.
TEST(MainWindowDialogs, MessageBoxesCountAsOpenDialogsForTheTrayMenu)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    // The program's boxes shown as real boxes, each answered with a click once the test has seen
    // the tray's menu under it.
    QtMessageBoxHost real;
    QList<QMenu*> trayUnderBox;
    f.box.present = [&](MessageBoxHost::Type type, const QString&, const QString& text, MessageBoxHost::Buttons buttons) {
        PressOnNextBox(buttons == MessageBoxHost::Buttons::YesNo ? QMessageBox::No : QMessageBox::Ok,
                       [&](QMessageBox&) { trayUnderBox << main.TrayMenu(); });
        return real.Show(type, text, buttons);
    };

    // The save question of a new card with an entry, as the card closes.
    main.CardCmds().NuovaschedaExecute();
    AddEntry(main, QStringLiteral("segreto"));
    main.Action(ActionId::Chiudischeda)->trigger();
    ASSERT_EQ(f.box.Texts(), QStringList{QStringLiteral("Creata una nuova scheda: memorizzare?")});
    ASSERT_EQ(trayUnderBox.size(), 1);
    EXPECT_EQ(trayUnderBox.at(0), main.PopupActionBarEx4());
    EXPECT_FALSE(trayUnderBox.at(0)->actions().contains(main.Action(ActionId::Opzioni)));
    EXPECT_EQ(main.TrayMenu(), main.PopupActionBarEx2());

    // "Digitare un valore!" over the group dialog, for an empty name.
    main.CardCmds().NuovaschedaExecute();
    f.box.shown.clear();
    QMenu* afterBox = nullptr;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* groups = qobject_cast<TFrmGruppi*>(modal);
        if (!groups)
            return;  // the box, answered by its own click
        groups->Edit1->clear();
        QTest::mouseClick(groups->SbOk, Qt::LeftButton);
        afterBox = main.TrayMenu();
        groups->reject();
    }, false);
    main.Action(ActionId::Gruppo)->trigger();
    ASSERT_EQ(f.box.Texts(), QStringList{QStringLiteral("Digitare un valore!")});
    ASSERT_EQ(trayUnderBox.size(), 2);
    EXPECT_EQ(trayUnderBox.at(1), main.PopupActionBarEx4());
    EXPECT_EQ(afterBox, main.PopupActionBarEx4());
    EXPECT_EQ(main.TrayMenu(), main.PopupActionBarEx2());
    EXPECT_EQ(main.OpenDialogs(), 0);
}

// A dialog iconified and given back by the window manager was never closed: its hooks do not
// run (the inactivity timer stays stopped, the tray keeps the dialog menu) and it shows on as it
// was.
TEST(MainWindowDialogs, ADialogIconifiedAndGivenBackStaysOpen)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    main.CardCmds().NuovaschedaExecute();
    AddEntry(main, QStringLiteral("segreto"));
    main.RefreshCardViews();
    main.State().Pan1 = false;
    WindowLaunchers& launchers = f.app->Launchers();
    const auto command = [&main](ActionId id) { return [&main, id] { main.Action(id)->trigger(); }; };
    const struct {
        const char* window;
        std::function<void()> open;
    } windows[] = {
        {"options", command(ActionId::Opzioni)},         {"generator", command(ActionId::Vorlex)},
        {"language", command(ActionId::Linguaggio)},     {"file encryption", command(ActionId::Cifrafile)},
        {"recipes", command(ActionId::Autocompo)},       {"backup", command(ActionId::Backup)},
        {"group dialog", command(ActionId::Gruppo)},     {"entry editor", command(ActionId::Inseriscipas)},
        {"card security", [&] { launchers.ShowSetting(); }}, {"statistics", [&] { launchers.ShowGlobal(); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        bool timerWhileIconified = true;
        bool timerGivenBack = true;
        QMenu* trayWhileIconified = nullptr;
        int openGivenBack = -1;
        ModalWatcher watcher([&](QWidget* modal) {
            modal->showMinimized();
            timerWhileIconified = main.Timer(1)->IsActive();
            trayWhileIconified = main.TrayMenu();
            modal->showNormal();
            timerGivenBack = main.Timer(1)->IsActive();
            openGivenBack = main.OpenDialogs();
        });
        w.open();
        ASSERT_EQ(watcher.count, 1);
        EXPECT_FALSE(timerWhileIconified);
        EXPECT_EQ(trayWhileIconified, main.PopupActionBarEx4());
        EXPECT_FALSE(timerGivenBack);
        EXPECT_EQ(openGivenBack, 1);
        EXPECT_EQ(main.OpenDialogs(), 0);
        EXPECT_EQ(main.TrayMenu(), main.PopupActionBarEx2());
    }
}

// The dialogs' re-encryption runs on a worker, as the clicks' does: the hook returns with the
// card as it was (every password under the present key) and the renewed passwords take their
// place from the event loop, all at once. A dialog closed while the first run is still going
// gets a run of its own after it.
TEST(MainWindowDialogs, DialogHooksReencryptOnAWorker)
{
    AppFixture f({QStringLiteral("--")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    { SettingsSnapshot changed = main.Settings(); changed.Lab_ev3 = changed.lab_ev4 = true; main.UseSettings(changed); }
    main.Card().records.clear();
    for (int i = 0; i < 2000; ++i)
        AddEntry(main, QStringLiteral("segreto%1").arg(i));
    const int counted = main.Keys().reencryptionCount;
    const QString key = main.Keys().WrappedSessionKey;
    const QString stored = main.Card().records.at(7).Field(EntryField::Password);

    main.OnDialogShown();
    EXPECT_TRUE(main.Session().ReencryptionRunning());
    EXPECT_EQ(main.Keys().reencryptionCount, counted);
    EXPECT_EQ(main.Keys().WrappedSessionKey, key);
    EXPECT_EQ(main.Card().records.at(7).Field(EntryField::Password), stored);
    main.OnDialogClosed();
    EXPECT_EQ(main.Keys().reencryptionCount, counted);

    QTRY_COMPARE(main.Keys().reencryptionCount, counted + 2);
    QTRY_VERIFY(!main.Session().ReencryptionRunning());
    EXPECT_NE(main.Keys().WrappedSessionKey, key);
    for (int i : {0, 7, 1999}) {
        const SecureBytes clear = main.Keys().DecryptPassword(main.Card().records.at(i).Field(EntryField::Password));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(clear.data()), static_cast<qsizetype>(clear.size())),
                  QStringLiteral("segreto%1").arg(i).toLatin1());
    }
}

class Exploding : public QDialog {
public:
    Exploding(QWidget* owner, bool* destroyed) : QDialog(owner), m_destroyed(destroyed) {}
    ~Exploding() override { *m_destroyed = true; }

protected:
    void showEvent(QShowEvent*) override { throw std::runtime_error("window failed"); }

private:
    bool* m_destroyed;
};

TEST(MainWindowDialogs, ShowModalFreesItsWindowAlsoWhenItThrows)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    bool destroyed = false;
    EXPECT_THROW(f.app->Launchers().ShowModal([&](QWidget* owner) { return new Exploding(owner, &destroyed); }),
                 std::runtime_error);
    EXPECT_TRUE(destroyed);

    // An ordinary window made on demand is owned by the main window and freed afterwards.
    QPointer<QWidget> made;
    QWidget* owner = nullptr;
    ModalWatcher watcher([&](QWidget* modal) {
        made = modal;
        owner = modal->parentWidget();
    });
    f.app->Launchers().ShowModal(f.app->Launchers().factories.options);
    EXPECT_EQ(watcher.count, 1);
    EXPECT_EQ(owner, &f.Main());
    EXPECT_TRUE(made.isNull());
}

TEST(MainWindowDialogs, LaunchersOpenTheirWindows)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    WindowLaunchers& launchers = f.app->Launchers();
    main.State().Memo2.clear();
    main.show();
    // Windows a start does not pay for: they are made by their first command.
    EXPECT_TRUE(f.app->FrmCifrafile.isNull());
    EXPECT_TRUE(f.app->FrmAutocompo.isNull());
    EXPECT_TRUE(main.findChildren<TFrmSalva*>().isEmpty());
    EXPECT_TRUE(main.findChildren<TFrmApri*>().isEmpty());
    EXPECT_TRUE(main.findChildren<TFrmLanguage*>().isEmpty());
    QStringList opened;
    ModalWatcher watcher([&](QWidget* modal) { opened << modal->objectName(); });
    // The window each command opens, by its object name.
    struct Launch {
        ActionId command;
        const char* opened;
    };
    const Launch launches[] = {
        {ActionId::Vorlex, "FrmGenera"},          {ActionId::Opzioni, "FrmOpzioni"},
        {ActionId::Backup, "FrmBackup"},          {ActionId::Cifrafile, "FrmCifrafile"},
        {ActionId::Autocompo, "FrmAutocompo"},    {ActionId::About, "FrmAbout"},
        {ActionId::Linguaggio, "FrmLanguage"},
    };
    for (const Launch& launch : launches) {
        opened.clear();
        main.Action(launch.command)->trigger();
        EXPECT_EQ(opened, QStringList{QString::fromLatin1(launch.opened)}) << ActionName(launch.command);
    }
    // Commands that need an unlocked card do nothing while the cover shows.
    opened.clear();
    launchers.ShowSetting();
    launchers.ShowGlobal();
    launchers.ShowAnalysis();
    EXPECT_TRUE(opened.isEmpty()) << qPrintable(opened.join(QLatin1Char(' ')));
    main.State().Pan1 = false;
    AddEntry(main, QStringLiteral("segreto"));
    launchers.ShowSetting();
    launchers.ShowGlobal();
    EXPECT_EQ(opened, QStringList({"FrmSetting", "FrmGlobal"}));

    // The option buttons open the options window on their page.
    int page = -1;
    launchers.factories.options = [&](QWidget* owner) {
        page = main.State().Lab_opzioni;
        return new QDialog(owner);
    };
    QTest::mouseClick(main.Layout().optionButtons[7], Qt::LeftButton);
    EXPECT_EQ(page, 8);
}

namespace {

// A new card with one entry holding `password`, its row selected.
void ShowOneEntrySelected(TFrmMain& main, const QString& password)
{
    main.CardCmds().NuovaschedaExecute();
    AddEntry(main, password);
    main.RefreshCardViews();
    ClickNode(main, 1);
    ClickRow(main, 0);
}

} // namespace

// "Analisi password" and "Sicurezza archivio" end a running clipboard countdown first, also
// when they then open nothing (no row selected, the card covered).
TEST(MainWindowDialogs, AnalysisAndCardSafetyEndACountdownFirst)
{
    const std::pair<const char*, void (WindowLaunchers::*)()> commands[] = {
        {"Analipas", &WindowLaunchers::ShowAnalysis}, {"Sicarc", &WindowLaunchers::ShowGlobal}};
    for (const auto& [name, launch] : commands) {
        SCOPED_TRACE(name);
        AppFixture f({QStringLiteral("x")});
        f.app->Create();
        TFrmMain& main = f.Main();
        main.State().Memo2.clear();
        main.show();
        ShowOneEntrySelected(main, QStringLiteral("s3cret"));
        main.Action(ActionId::Clipbo)->trigger();
        ASSERT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("s3cret"));
        ASSERT_TRUE(main.Timer(2)->IsActive());
        main.Layout().Lv_pas->clearSelection();
        main.State().Pan1 = true;
        ModalWatcher watcher([](QWidget*) {});
        (f.app->Launchers().*launch)();
        EXPECT_EQ(watcher.count, 0);
        EXPECT_FALSE(main.Timer(2)->IsActive());
        EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
        main.State().Pan1 = false;
    }
}

// The tool bars' tips show while another window is the active one (as the main window is left
// by some window managers after a dialog closes).
TEST(MainWindowDialogs, ToolBarTipsShowWhileTheMainWindowIsInactive)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QToolButton* button = nullptr;
    for (QToolButton* b : main.findChildren<QToolButton*>())
        if (!button && b->isVisible() && !b->toolTip().isEmpty())
            button = b;
    ASSERT_NE(button, nullptr);
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(main.isActiveWindow());
    QTest::mouseMove(button, button->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000));
    EXPECT_EQ(QToolTip::text(), button->toolTip());
    QToolTip::hideText();
}

TEST(MainWindowDialogs, HelpCommandsAndTipArrowsOpenNoModalWindow)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    QStringList titles;
    ModalWatcher watcher([&](QWidget* modal) { titles << modal->objectName(); });

    // Help commands, the dialogs' help buttons and the tip arrows open no modal window: help
    // opens the help window (not modal), the arrows step through the tips.
    ExtrasWiring& extras = f.app->Launchers().Extras();
    const ActionId help[] = {ActionId::Contenuti,  ActionId::Cercaperargomento, ActionId::Iniziareconnorvella,
                             ActionId::Helponline, ActionId::Cifratura,         ActionId::Condizioniutilizzo};
    for (ActionId name : help) {
        titles.clear();
        main.Action(name)->trigger();
        EXPECT_TRUE(titles.isEmpty()) << ActionName(name);
        ASSERT_NE(extras.HelpWindow(), nullptr);
        EXPECT_TRUE(extras.HelpWindow()->isVisible());
    }
    // F1 is the contents command's own key.
    EXPECT_EQ(main.Action(ActionId::Contenuti)->shortcut(), QKeySequence(Qt::Key_F1));

    titles.clear();
    QTest::mouseClick(main.Layout().Sbtipup, Qt::LeftButton);
    QTest::mouseClick(main.Layout().Sbtipdown, Qt::LeftButton);
    EXPECT_TRUE(titles.isEmpty());
    EXPECT_FALSE(main.Layout().stip->toPlainText().isEmpty());

    titles.clear();
    extras.HelpWindow()->hide();
    f.app->FrmLanguage()->setModal(false);
    f.app->FrmLanguage()->show();
    QTest::mouseClick(f.app->FrmLanguage()->findChild<QToolButton*>(QStringLiteral("SbHelp")), Qt::LeftButton);
    f.app->FrmLanguage()->hide();
    EXPECT_TRUE(titles.isEmpty());
    EXPECT_TRUE(extras.HelpWindow()->isVisible());
}

TEST(MainWindowDialogs, AntiKeyloggerModeRoutesTheCardDialogsThroughTheBackdrop)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    main.Action(ActionId::Cambiamaster)->setEnabled(true);

    struct Seen {
        QString className;
        QString label1;
        bool grey = false;
    };
    for (bool akl : {true, false}) {
        { SettingsSnapshot changed = main.Settings(); changed.lab_akl = akl; main.UseSettings(changed); }
        QList<Seen> seen;
        ModalWatcher watcher([&](QWidget* modal) {
            if (auto* salva = qobject_cast<TFrmSalva*>(modal))
                seen.append({QStringLiteral("TFrmSalva"), salva->Label1(), main.GrayForm1()->IsGray()});
        });
        f.app->Launchers().ShowChangeMaster();
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].className, QStringLiteral("TFrmSalva"));
        EXPECT_EQ(seen[0].grey, akl);
        EXPECT_EQ(seen[0].label1, QStringLiteral("1"));
        EXPECT_FALSE(main.GrayForm1()->IsGray());
        EXPECT_EQ(main.Routing().Lab_virtual, CardDialogRoute::None);
        EXPECT_TRUE(main.findChildren<TFrmGlass*>().isEmpty());
    }

    // Routing "0": nothing is shown and the backdrop closes itself, leaving no grey.
    ModalWatcher none([](QWidget*) {}, false);
    f.app->Launchers().ShowThroughBackdrop(CardDialogRoute::None);
    EXPECT_FALSE(main.GrayForm1()->IsGray());
    EXPECT_TRUE(main.findChildren<TFrmGlass*>().isEmpty());
}

// A new card that holds an entry, the entry editor open over it (through the backdrop and
// straight), and the program told to close: "Sì" to the question opens the new-card dialog over
// the editor, to save the card.
TEST(MainWindowDialogs, TheSaveOfANewCardOpensOverTheEntryEditor)
{
    for (bool akl : {true, false}) {
        SCOPED_TRACE(akl ? "through the backdrop" : "straight");
        AppFixture f({QStringLiteral("x")});
        f.app->Create();
        TFrmMain& main = f.Main();
        main.State().Memo2.clear();
        main.show();
        { SettingsSnapshot changed = main.Settings(); changed.lab_akl = akl; main.UseSettings(changed); }
        main.CardCmds().NuovaschedaExecute();
        AddEntry(main, QStringLiteral("segreto"));
        main.RefreshCardViews();
        ClickNode(main, 1);
        f.box.answer = MessageBoxHost::Answer::Yes;
        QStringList opened;
        ModalWatcher watcher([&](QWidget* modal) {
            opened << QString::fromLatin1(modal->metaObject()->className());
            // The save given up: the card and the window stay.
            ModalWatcher over([&](QWidget* save) {
                // (The editor given back once the save closes is passed over.)
                if (save == modal)
                    return;
                opened << QString::fromLatin1(save->metaObject()->className());
                save->close();
            }, false);
            EXPECT_FALSE(main.close());
        });
        main.Action(ActionId::Inseriscipas)->trigger();
        EXPECT_EQ(f.box.Texts(), QStringList{QStringLiteral("Creata una nuova scheda: memorizzare?")});
        EXPECT_EQ(opened.join(u','), QStringLiteral("TFrmPasw,TFrmSalva"));
        main.Session().Close();
    }
}

TEST(MainWindowDialogs, TheRefusalDialogDimsTheMainWindowWhileItShows)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    bool dimmed = false;
    ModalWatcher watcher([&](QWidget* modal) {
        if (modal->objectName() != QLatin1String("FrmUac"))
            return;
        dimmed = main.GrayForm1()->IsGray();
        // NORVELLA_SCREENSHOT=file.png (on a real display) takes a picture of the screen.
        if (const QString shot = qEnvironmentVariable("NORVELLA_SCREENSHOT"); !shot.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(modal));
            QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
        }
    });
    TFrmUac::ShowRefusal(main.Shell(), QString(), &main);
    EXPECT_EQ(watcher.count, 1);
    EXPECT_TRUE(dimmed);
    EXPECT_FALSE(main.GrayForm1()->IsGray());
}

// ---------------------------------------------------------------- view and status

// In a small window the summary row's texts are whole or cut with "…", never cut mid-word.
TEST(MainWindowView, SummaryTextsFitOrEndInAnEllipsisInASmallWindow)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    ShowOneEntrySelected(main, QStringLiteral("segreto-lungo-2026"));
    main.resize(500, 500);
    const MainLayout& l = main.Layout();
    const QList<QLabel*> labels{l.Lab_nodi, l.Lab_pass, l.Lab_group, l.Lab_valut, l.Lab_dizionari,
                                l.Lab_acqui, l.Lab_ins,  l.Lab_scad,  l.Lab_desc,  l.Lab_clipbo};
    const auto whole = [](const QLabel* label) {
        return label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text());
    };
    const auto elided = [](QLabel* label) {
        auto* e = qobject_cast<ElidedLabel*>(label);
        return e && e->Elided();
    };
    // The row is laid out in the small window once some text no longer fits and every text
    // that does not fit ends in "…".
    ASSERT_TRUE(WaitFor([&] {
        int cut = 0;
        for (QLabel* label : labels) {
            if (label->text().isEmpty() || !label->isVisible() || whole(label))
                continue;
            if (!elided(label))
                return false;
            ++cut;
        }
        return main.size() == QSize(500, 500) && cut > 0;
    }, "the summary row laid out in the 500 x 500 window"));
    int cut = 0;
    for (QLabel* label : labels) {
        if (label->text().isEmpty() || !label->isVisible())
            continue;
        EXPECT_TRUE(whole(label) || elided(label)) << label->objectName().toStdString();
        cut += whole(label) ? 0 : 1;
    }
    EXPECT_GT(cut, 0); // the window is small enough to cut some
}

// The card panel keeps the expiry pie whole while a personal alphabet's dates show above it,
// at the default window size and in a low one.
TEST(MainWindowView, TheExpiryPieStaysWholeBesideAnAlphabet)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    const QSize defaultSize = main.size();
    ShowOneEntrySelected(main, QStringLiteral("segreto"));
    // An entry with an expiry date that never expires: the pie shows its one slice.
    main.Card().records[0].SetField(EntryField::ExpiryStamp, QStringLiteral("01/01/2030 00.00.00"));
    main.Card().records[0].SetField(EntryField::ExpiryFlag, QStringLiteral("N"));
    SeededRandomSource random(5);
    const QDate today = QDate::currentDate();
    main.Card().Listalfa = *PersonalAlphabet::Random(random, today, 30).Store(today);
    CardFinding& finding = main.Finding().Finding();
    finding.CountExpiries();
    finding.ShowAlphabetExpiry();
    const MainLayout& l = main.Layout();
    for (const QSize size : {defaultSize, QSize(defaultSize.width(), main.minimumHeight())}) {
        SCOPED_TRACE(size.height());
        main.resize(size);
        QTRY_COMPARE(main.size(), size);
        ExpiryPie* pie = finding.Chart2;
        ASSERT_TRUE(l.Panscheda->isVisible());
        ASSERT_TRUE(pie->isVisible());
        EXPECT_EQ(pie->size(), QSize(64, 64));
        // Inside its box once the layouts settled, and nothing else of the panel over the box.
        const auto inBox = [&] { return QRect(pie->mapTo(l.Gb2, QPoint(0, 0)), pie->size()); };
        QTRY_VERIFY2(l.Gb2->contentsRect().contains(inBox()),
                     qPrintable(QStringLiteral("%1+64 in a box %2 high").arg(inBox().y()).arg(l.Gb2->height())));
        const auto inPanel = [&](const QWidget* w) { return QRect(w->mapTo(l.Panscheda, QPoint(0, 0)), w->size()); };
        for (const QWidget* other : {static_cast<const QWidget*>(l.Gb1), static_cast<const QWidget*>(l.Chart3)})
            EXPECT_FALSE(other->isVisible() && inPanel(other).intersects(inPanel(l.Gb2))) << other->objectName().toStdString();
        // In the panel's view: at once in the default window, after scrolling to it in a low one.
        QScrollArea* scroll = nullptr;
        for (QWidget* w = pie; w && !scroll; w = w->parentWidget())
            scroll = qobject_cast<QScrollArea*>(w);
        if (scroll && size != defaultSize) {
            QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
            scroll->ensureWidgetVisible(pie, 0, 0);
        }
        const QWidget* view = scroll ? scroll->viewport() : l.Panscheda;
        EXPECT_TRUE(view->rect().contains(QRect(pie->mapTo(view, QPoint(0, 0)), pie->size())));
        EXPECT_TRUE(main.rect().contains(QRect(view->mapTo(&main, QPoint(0, 0)), view->size())));
        if (const QString shot = qEnvironmentVariable("NORVELLA_PIE_SCREENSHOT"); !shot.isEmpty())
            main.grab().save(shot + QString::number(size.height()) + QStringLiteral(".png"));
    }
}

// A stored window size past the screen (hand-edited, or from a larger screen) is cut down to the
// screen's free area before the window is made that large, and the fitted size is what is
// written back; a size that fits is kept.
TEST(MainWindowView, TheStoredWindowSizeIsFittedToTheScreen)
{
    const QSize free = QGuiApplication::primaryScreen()->availableGeometry().size();
    const struct {
        QString stored;
        bool fits;
    } cases[] = {
        {QStringLiteral("99999 x 99999"), false},
        {QStringLiteral("%1 x 300").arg(free.width() * 3), false},
        {QStringLiteral("640 x 520"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        AppFixture f({QStringLiteral("x")}, [&](const QString& folder) {
            WriteConfigLine(folder, 1, QStringLiteral("NorvWindowState = ") + c.stored);
        });
        f.app->Create();
        TFrmMain& main = f.Main();
        main.State().Memo2.clear();
        main.show();
        EXPECT_LE(main.width(), free.width());
        EXPECT_LE(main.height(), free.height());
        if (c.fits) {
            EXPECT_EQ(main.size(), QSize(640, 520));
        }
        main.close();
        const QStringList lines = ConfigFile::ReadLines(f.Folder() + QStringLiteral("Norvella.ini"));
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[1], QStringLiteral("NorvWindowState = %1 x %2").arg(main.width()).arg(main.height()));
    }
}

TEST(MainWindowView, ViewTogglesStackInOrderAndWriteTheirLines)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    auto orderHolds = [&] {
        const QWidget* central = main.centralWidget();
        const int summaryBottom = main.Layout().Sb1->mapTo(&main, QPoint(0, main.Layout().Sb1->height())).y();
        const int panelTop = main.Layout().Panel1->mapTo(&main, QPoint(0, 0)).y();
        const int panelBottom = panelTop + main.Layout().Panel1->height();
        const int statusTop = main.statusBar()->mapTo(&main, QPoint(0, 0)).y();
        return central && summaryBottom <= panelTop && panelBottom <= statusTop;
    };
    QTRY_VERIFY(orderHolds());
    main.Action(ActionId::Rigadistato)->trigger();
    main.Action(ActionId::Pannellonorvella)->trigger();
    EXPECT_TRUE(main.statusBar()->isHidden());
    EXPECT_TRUE(main.Layout().Panel1->isHidden());
    EXPECT_FALSE(main.Action(ActionId::Rigadistato)->isChecked());
    main.Action(ActionId::Rigadistato)->trigger();
    main.Action(ActionId::Pannellonorvella)->trigger();
    QTRY_VERIFY(orderHolds());
    EXPECT_TRUE(main.Action(ActionId::Pannellonorvella)->isChecked());

    main.Action(ActionId::Rigadiriepilogo)->trigger();
    main.Action(ActionId::Barrapulsanti)->trigger();
    main.Action(ActionId::Pannelloscheda)->trigger();
    main.Action(ActionId::Grigliapas)->trigger();
    EXPECT_TRUE(main.Layout().Sb1->isHidden());
    EXPECT_TRUE(main.Layout().ToolBar2->isHidden());
    EXPECT_TRUE(main.Layout().Panscheda->isHidden());
    EXPECT_TRUE(main.Layout().Lv_pas->showGrid());
    const QStringList lines = ConfigFile::ReadLines(f.Folder() + QStringLiteral("Norvella.ini"));
    ASSERT_GE(lines.size(), 162);
    EXPECT_EQ(lines[118], QStringLiteral("NorvStatusBarVisible = True"));
    EXPECT_EQ(lines[119], QStringLiteral("NorvPanelProgramVisible = True"));
    EXPECT_EQ(lines[120], QStringLiteral("NorvSummaryPanelVisible = False"));
    EXPECT_EQ(lines[121], QStringLiteral("NorvToolBarVisible = False"));
    EXPECT_EQ(lines[122], QStringLiteral("NorvGridPaswVisible = True"));
    EXPECT_EQ(lines[154], QStringLiteral("NorvFilePanelVisible = False"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("NorvWindowState = ")));

    // A new start reads them back.
    main.close();
    AppFixture again({QStringLiteral("x")});
    again.app.reset();
    NorvellaApp second(f.Folder(), {QStringLiteral("x")}, f.player, f.box);
    second.Create();
    second.FrmMain->State().Memo2.clear();
    second.FrmMain->show();
    EXPECT_TRUE(second.FrmMain->Layout().Sb1->isHidden());
    EXPECT_FALSE(second.FrmMain->Action(ActionId::Barrapulsanti)->isChecked());
    EXPECT_TRUE(second.FrmMain->Layout().Lv_pas->showGrid());
}

TEST(MainWindowStatus, PanelTextsForACardFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Banca.tlq");
    QFile card(path);
    ASSERT_TRUE(card.open(QIODevice::WriteOnly));
    card.write(QByteArray(1536, 'x'));
    card.close();

    // The window measures the file without opening it for writing: a read-only card shows its size.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    QLocale::setDefault(QLocale(QLocale::Italian));
    main.CardSt().Lab_path = path;
    main.CardSt().Lab_Alg = CardCipher::Twofish;
    main.Card().groups.nodes = {{QStringLiteral("Root"), 0}, {QStringLiteral("Banca"), 1}, {QStringLiteral("Altro"), 0}};
    main.RefreshStatus();
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(main.Layout().Status1[0]->text(), StatusTexts::Panel0(path, 1536, CardCipher::Twofish));
    EXPECT_EQ(main.Layout().Status1[1]->text(), QStringLiteral("Banca"));
    EXPECT_EQ(main.Layout().Status1[2]->text(), QStringLiteral("Talvane Ship: ready"));
    EXPECT_EQ(main.State().Lab_grup, QStringLiteral("2"));
    EXPECT_EQ(main.CardSt().Percorso, path);
    EXPECT_EQ(main.State().TrayIcon1.Hint, QStringLiteral("Norvella Freeware \nBanca.tlq"));

    // A card file that is gone still shows its path and cipher.
    main.CardSt().Lab_path = dir.path() + QStringLiteral("/Sparita.tlq");
    main.RefreshStatus();
    EXPECT_EQ(main.Layout().Status1[0]->text(), QStringLiteral(" ") + main.CardSt().Lab_path
                                                    + StatusTexts::CipherDescription(CardCipher::Twofish));
}

// ---------------------------------------------------------------- closing

TEST(MainWindowClose, AsksToSaveAChangedCardByItsState)
{
    struct Case {
        const char* what;
        bool newCard;      // a new card never saved
        bool addEntry;     // ... that holds an entry
        bool salvico;      // unsaved changes of a card from a file
        bool locked;
        QStringList asked;
        int dialogs;       // the new-card dialog shown to save a new card
    };
    const Case cases[] = {
        {"clean card from a file", false, false, false, false, {}, 0},
        {"untouched new card", true, false, false, false, {QStringLiteral("Creata una nuova scheda: memorizzare?")}, 1},
        {"new card with an entry", true, true, false, false, {QStringLiteral("Creata una nuova scheda: memorizzare?")}, 1},
        {"changed card", false, false, true, false, {QStringLiteral("Scheda modificata: memorizzare?")}, 0},
        // The save command is withdrawn while the card is locked; its changes are not.
        {"changed card, locked", false, false, true, true, {QStringLiteral("Scheda modificata: memorizzare?")}, 0},
    };
    for (const Case& c : cases) {
        AppFixture f({QStringLiteral("x")});
        f.app->Create();
        f.box.answer = MessageBoxHost::Answer::No;
        TFrmMain& main = f.Main();
        main.State().Memo2.clear();
        main.show();
        if (c.newCard) {
            main.CardCmds().NuovaschedaExecute();
            if (c.addEntry)
                AddEntry(main, QStringLiteral("segreto"));
        } else {
            main.Card().groups = main.NewCardGroups();
            main.CardSt().Lab_path = f.Folder() + QStringLiteral("Banca.tlq");
            main.CardSt().Lab_mod = CardMode::FromFile;
            if (c.salvico)
                main.Session().MarkModified();
            if (c.locked)
                main.Session().Lock();
        }
        f.box.shown.clear();
        f.box.answer = MessageBoxHost::Answer::Yes;
        ModalWatcher watcher([](QWidget*) {});
        if (!c.newCard)
            f.box.answer = MessageBoxHost::Answer::No;
        main.close();
        EXPECT_EQ(f.box.Texts(), c.asked) << c.what;
        EXPECT_EQ(watcher.count, c.dialogs) << c.what;
        // A new card the user wanted saved but whose dialog was closed keeps the program open,
        // untouched too.
        EXPECT_EQ(main.isVisible(), c.dialogs == 1) << c.what;
        main.hide();
    }
}

TEST(MainWindowClose, AValueWaitingToBeClearedLeavesTheClipboardAtClose)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    { SettingsSnapshot changed = main.Settings(); changed.Lab_pulclip = false; main.UseSettings(changed); }
    { SettingsSnapshot changed = main.Settings(); changed.Lab_clpval = false; main.UseSettings(changed); }
    ShowOneEntrySelected(main, QStringLiteral("s3cret"));
    main.Action(ActionId::Clipbo)->trigger();
    ASSERT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("s3cret"));
    main.close();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST(MainWindowInstance, ARaiseRequestRestoresAMinimisedWindow)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    main.showMinimized();
    QTRY_VERIFY(main.isMinimized());
    main.Lock().RestoreAndRaise();
    QTRY_VERIFY(!main.isMinimized());
    EXPECT_TRUE(main.isVisible());
}

}  // namespace

namespace {

// For a look at the layout by eye: NORVELLA_SCREENSHOT=<file.png> under a real X display.
TEST(MainWindowLook, ScreenshotOnRequest)
{
    const QString target = qEnvironmentVariable("NORVELLA_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "set NORVELLA_SCREENSHOT to a file name to take one";
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.grab().save(target);
}

}  // namespace

namespace {

// Every command on the tool bars and in the menus has a picture, and no two commands share one.
TEST(MainWindowLook, EveryCommandHasAPictureOfItsOwn)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    QHash<QByteArray, QString> commandOf; // picture bytes -> command
    for (const CommandPictures::Picture& p : CommandPictures::Commands()) {
        for (int size : {16, 24, 32}) {
            QFile file(ImageList::Path(size, p.icon));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << p.icon << ' ' << size;
            if (size != 24)
                continue;
            const QByteArray digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
            EXPECT_FALSE(commandOf.contains(digest)) << ActionName(p.command) << " looks like " << qPrintable(commandOf.value(digest));
            commandOf.insert(digest, QString::fromLatin1(ActionName(p.command)));
        }
        EXPECT_FALSE(main.Action(p.command)->icon().isNull()) << ActionName(p.command);
    }
    for (QToolBar* bar : {main.Layout().ToolBar1, main.Layout().ToolBar2}) {
        for (QAction* action : bar->actions())
            EXPECT_TRUE(action->isSeparator() || qobject_cast<QWidgetAction*>(action) || !action->icon().isNull())
                << qPrintable(action->objectName());
    }
}

TEST(MainWindowLook, TheExpiryCaptionsStayWhenACardComesAndGoes)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    auto captions = [&] {
        QStringList texts;
        for (const QLabel* label : main.Layout().expiryLabels)
            texts << label->text();
        return texts;
    };
    const QStringList expected{"Attive", "In scadenza", "Scadute", "Neutre"};
    QTRY_COMPARE(captions(), expected);
    main.ResetCardPanel(); // what a new, opened, closed or locked card does to the panel
    EXPECT_EQ(captions(), expected);
}

TEST(MainWindowHints, AlphabetDateShowsItsItalianWeekday)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    main.Lock().State().LblMin = QStringLiteral("03");
    main.Layout().Lab_datalfa->setText(QStringLiteral("12/12/2026"));  // a Saturday
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(main.Layout().Lab_datalfa, &move);
    EXPECT_EQ(main.Layout().Lab_datalfa->toolTip(), QStringLiteral("Sabato"));
    EXPECT_EQ(main.Lock().State().LblMin, QStringLiteral("00"));
}

TEST(MainWindowClocks, CountersCountAndTheSessionClockReads)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    // Not at the limit yet: the counter only counts.
    main.Lock().Settings().inactivityMinutes = QStringLiteral("06");
    main.Lock().State().LblMin = QStringLiteral("04");
    main.Lock().State().Lbsc = QStringLiteral("59");
    Ticker(main, 1).Fire();
    EXPECT_EQ(main.Lock().State().LblMin, QStringLiteral("05"));
    EXPECT_EQ(main.Lock().State().Lbsc, QStringLiteral("00"));

    main.State().Lab_ore = QStringLiteral("99");
    main.State().Lab_min = QStringLiteral("59");
    main.State().Lab_sec = QStringLiteral("59");
    Ticker(main, 4).Fire();
    EXPECT_EQ(main.State().Lab_cron, QStringLiteral("100 00 00"));
    EXPECT_EQ(main.Layout().Lab_cron->text(), QStringLiteral("100 00 00"));
    // A counter that holds no number leaves the tick without effect.
    main.State().Lab_sec = QStringLiteral("x");
    Ticker(main, 4).Fire();
    EXPECT_EQ(main.State().Lab_cron, QStringLiteral("100 00 00"));
}

namespace {

// A program folder with an English pack beside the built-in Italian table ("&Archive" for the
// first menu, "Language choice" for the language window's title), its main window shown.
void WriteEnglishPack(const QString& folder)
{
    QStringList rows = LanguageTable::BuiltInRows();
    rows[0] = QStringLiteral("&Archive");
    rows[672] = QStringLiteral("Language choice");
    QDir().mkpath(folder + QStringLiteral("Lingue"));
    ASSERT_TRUE(LanguageTable::WritePack(folder + QStringLiteral("Lingue/English.pkg"), rows));
}

TFrmMain& ShowMain(AppFixture& f)
{
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    return main;
}

} // namespace

namespace {

// The language window opened from the main window, English chosen by `choose` and OK pressed:
// the menus speak English and the setting holds it.
void ChooseEnglishWithOk(AppFixture& f, TFrmMain& main, const std::function<void(TFrmLanguage*)>& choose)
{
    TFrmLanguage* window = f.app->FrmLanguage();
    ModalWatcher confirm(
        [&](QWidget*) {
            choose(window);
            QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("SbOk")), Qt::LeftButton);
        },
        false);
    f.app->Launchers().ShowLanguage();
    EXPECT_EQ(TopMenu(main, "File1")->title(), QStringLiteral("&Archive"));
    EXPECT_EQ(ConfigFile::ReadLines(f.Folder() + QStringLiteral("Norvella.ini"))[95],
              QStringLiteral("NorvLanguagePack = English"));
}

} // namespace

TEST(LanguageWindow, ClickingAPackAndOkChangesTheCaptionsAndTheSetting)
{
    AppFixture f({QStringLiteral("x")}, WriteEnglishPack);
    TFrmMain& main = ShowMain(f);
    EXPECT_EQ(TopMenu(main, "File1")->title(), QStringLiteral("&File"));
    TFrmLanguage* window = f.app->FrmLanguage();

    // Clicking and closing without OK: the table changes, the captions and the setting do not.
    QStringList listed;
    QString title;
    {
        ModalWatcher watcher([&](QWidget* modal) {
            ASSERT_EQ(modal, window);
            QTreeWidget* list = window->Lwlan();
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                listed << list->topLevelItem(i)->text(1);
            QTreeWidgetItem* english = list->topLevelItem(1);
            list->setCurrentItem(english);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(english).center());
            title = window->findChild<QLabel*>(QStringLiteral("lab_titololan"))->text();
        });
        f.app->Launchers().ShowLanguage();
    }
    EXPECT_EQ(listed, QStringList({QStringLiteral("Italiano"), QStringLiteral("English")}));
    EXPECT_EQ(title, QStringLiteral("Selezione della lingua"));
    EXPECT_EQ(f.app->Lingua(0), QStringLiteral("&Archive"));
    EXPECT_EQ(TopMenu(main, "File1")->title(), QStringLiteral("&File"));
    EXPECT_EQ(ConfigFile::ReadLines(f.Folder() + QStringLiteral("Norvella.ini"))[95],
              QStringLiteral("NorvLanguagePack = Italiano"));

    // With OK the choice is stored and the window speaks the pack.
    ChooseEnglishWithOk(f, main, [](TFrmLanguage* w) {
        w->Lwlan()->setCurrentItem(w->Lwlan()->topLevelItem(1));
        w->LwlanClick();
    });
    EXPECT_EQ(main.Layout().TipArea->currentWidget(), main.Layout().Pantip);
    EXPECT_TRUE(main.Timer(1)->IsActive());
}

// A pack reached with the arrow keys is the one OK stores, as a clicked one.
TEST(LanguageWindow, APackChosenWithTheKeysIsTheOneOkStores)
{
    AppFixture f({QStringLiteral("x")}, WriteEnglishPack);
    TFrmMain& main = ShowMain(f);
    ChooseEnglishWithOk(f, main, [](TFrmLanguage* w) {
        QTreeWidget* list = w->Lwlan();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    });
}

}  // namespace
