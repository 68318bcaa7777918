/*
 * Tests the options window (TFrmOpzioni) through real Qt key and mouse events. Each test seeds
 * configuration lines, opens the window on a page, types and clicks in its controls, and then
 * checks the configuration file, the message box, shell callbacks and files under a temporary
 * desktop tree. The OptionsWindow fixture connects the window to a memory clipboard and a
 * recording site opener. It also counts settings reloads and start-page resets, and records the
 * object names of modal dialogs. Store and any service override must come before Open, because the
 * window is built from the services. Open and ShowPage number pages from 1, while the tab widget
 * counts from 0.
 */
#include "app/configtemplate.h"
#include "app/dictionaryfile.h"
#include "app/shellservices.h"
#include "app/ui/options/associationspage.h"
#include "app/ui/options/dictionarypage.h"
#include "app/ui/options/interfacepage.h"
#include "app/listappearance.h"
#include "app/ui/options/optionsservices.h"
#include "app/ui/options/settingspages.h"
#include "app/ui/options/tfrmopzioni.h"
#include "app/ui/options/typingtestpage.h"
#include "secureinput/ui/taklledit.h"
#include "support/memoryclipboard.h"
#include "support/recordingsiteopener.h"
#include "support/widgetfakes.h"
#include "workspace/workspacefixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened, so before/after
// comparisons catch any byte change. A missing file compares equal to an empty one.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fixture holding the shell fakes, the services handed to the window and counters for the
// callbacks the window fires.
class OptionsWindow : public ::testing::Test {
protected:
    // Desktop roots point into the temporary xdg folder, so desktop entries, MIME packages and
    // autostart shortcuts are written there. The program path deliberately contains a space.
    void SetUp() override
    {
        services.startPage = 0;
        services.resetStartPage = [this] { ++resets; };
        services.desktopRoots.dataHome = xdg.path() + "/data";
        services.desktopRoots.configHome = xdg.path() + "/config";
        services.desktopRoots.desktop = xdg.path() + "/Scrivania";
        services.desktopRoots.documents = xdg.path() + "/Documenti";
        services.program.executable = "/opt/Mio Norvella/Norvella";
        services.program.folder = "/opt/Mio Norvella";
        shellServices.reloadSettings = [this] { ++reloads; };
        shellServices.showModal = [this](QDialog* dialog) { modals << dialog->objectName(); };
    }
    // Starts from the template lines, not from the current file. Every other line therefore goes
    // back to its template value, and the index is zero-based. A failing ASSERT here returns only
    // from this helper.
    void Store(int line, const QString& text)
    {
        QStringList lines = ConfigTemplate::Lines();
        lines[line] = text;
        ASSERT_TRUE(ConfigFile::WriteLines(shell.config.FilePath(), lines));
    }
    // The new window is built before the old one, if any, is destroyed by the assignment. The
    // exposure wait lets later clicks and focus changes reach real widgets.
    void Open(int page = 0)
    {
        services.startPage = page;
        window = std::make_unique<TFrmOpzioni>(services);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Clears the field by select-all and Backspace instead of setText, so validators and edit
    // signals see user typing. An empty text leaves the field blank.
    void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Clicks a few pixels inside the button's top-left corner, which lies within any visible
    // button.
    void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5)); }
    // Converts a 1-based page number to the tab widget's 0-based index.
    void ShowPage(int page) { window->PageControl1()->setCurrentIndex(page - 1); }
    // Reads the file on disk rather than the in-memory list. A missing line gives an empty string.
    QString Line(int n) { return ConfigFile::ReadLines(shell.config.FilePath()).value(n); }

    // The members are declared in dependency order: shell, clipboard and sites exist before
    // shellServices is built from them, and services is built from shellServices.
    ShellFixture shell;
    MemoryClipboard clipboard;
    RecordingSiteOpener sites;
    ShellServices shellServices{shell.config, shell.language, shell.messages, shell.box, shell.sounds,
                                clipboard, sites, shell.dir.path()};
    OptionsServices services{shellServices};
    QTemporaryDir xdg;
    // Declared last, so it is destroyed before the services and fakes it uses.
    std::unique_ptr<TFrmOpzioni> window;
    int reloads = 0;
    int resets = 0;
    QStringList modals;
};

} // namespace

// Page n opens index n-1, for example 7 to 6 and 10 to 9. Out-of-range requests 0 and 11 fall back
// to index 0. Every close must call resetStartPage exactly once.
TEST_F(OptionsWindow, OpensOnThePageItIsAskedFor)
{
    const struct {
        int asked;
        int shown;
    } cases[] = {{7, 6}, {1, 0}, {10, 9}, {0, 0}, {11, 0}};
    for (const auto& c : cases) {
        Open(c.asked);
        EXPECT_EQ(window->PageControl1()->currentIndex(), c.shown) << c.asked;
        window->close();
        EXPECT_EQ(resets, 1);
        resets = 0;
    }
}

// With the stored value 2 the field shows 5, and a typed 75 becomes 60 once focus leaves it. Close
// writes nothing and triggers no reload. OK writes both edited lines, reloads once and hides the
// window.
TEST_F(OptionsWindow, CloseLeavesTheFileAsItWasAndOkWritesOnceThenReloads)
{
    Store(32, "NorvOptionsTimeSecondClipboardClear = 2");
    const QByteArray before = Bytes(shell.config.FilePath());
    Open(1);
    Type(window->page1->Edit1, "25");
    Click(window->SbClose());
    EXPECT_EQ(Bytes(shell.config.FilePath()), before);
    EXPECT_EQ(reloads, 0);

    Open(6);
    EXPECT_EQ(window->page6->Edit2->text(), "5");
    Type(window->page6->Edit2, "75");
    ShowPage(1); // leaving the page control
    EXPECT_EQ(window->page6->Edit2->text(), "60");
    Type(window->page1->Edit1, "25");
    Click(window->SbOk());
    EXPECT_EQ(Line(29), "NorvOptionsTimeProgramClose = 25");
    EXPECT_EQ(Line(32), "NorvOptionsTimeSecondClipboardClear = 60");
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(window->isVisible());
}

// An out-of-range stored round is shown as 3000 and saved back as 3000. Emptied fields are saved
// with the values 10 and 3.
TEST_F(OptionsWindow, EmptyFieldsAndRangesAtOk)
{
    Store(123, "NorvArchiveRound = 600000");
    Open(3);
    EXPECT_EQ(window->page3->SpinEdit1->value(), 3000);
    EXPECT_EQ(window->page3->labels.round->text(), "7000");
    Type(window->page1->Edit1, "");
    Type(window->page5->Edit6, "");
    Click(window->SbOk());
    EXPECT_EQ(Line(123), "NorvArchiveRound = 3000");
    EXPECT_EQ(Line(29), "NorvOptionsTimeProgramClose = 10");
    EXPECT_EQ(Line(129), "NorvEncryptionClockTime = 3");
}

// While the temporary list is off, Cb21 is disabled and unchecked. Clicking cb20 enables it.
TEST_F(OptionsWindow, ListDeleteFollowsTheTemporaryList)
{
    Store(92, "NorvFilePasswordListTemporary = False");
    Open(2);
    EXPECT_FALSE(window->page2->Cb21->isEnabled());
    EXPECT_FALSE(window->page2->Cb21->isChecked());
    Click(window->page2->cb20);
    EXPECT_TRUE(window->page2->Cb21->isEnabled());
}

// The first registration shows one message. A second click on Sbas shows none.
TEST_F(OptionsWindow, AssociationsRegisterRemoveAndRefuse)
{
    Open(8);
    AssociationsPage& page = *window->page8;
    Click(page.Sbas);
    EXPECT_TRUE(page.Lab_cifra);
    EXPECT_TRUE(page.Lab_scheda);
    EXPECT_EQ(shell.box.shown.size(), 1); // "Modifica avvenuta!"
    const QString entry = services.desktopRoots.dataHome + "/applications/norvella-card.desktop";
    EXPECT_TRUE(QFileInfo::exists(entry));
    // A second click changes nothing.
    Click(page.Sbas);
    EXPECT_EQ(shell.box.shown.size(), 1);

    // Removing the card type only.
    page.Cb5->setChecked(false);
    // With Cb5 unchecked, removal deletes only the card's desktop entry. The encrypted type's MIME
    // package stays.
    Click(page.SbRim);
    EXPECT_FALSE(page.Lab_scheda);
    EXPECT_TRUE(page.Lab_cifra);
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_TRUE(QFileInfo::exists(services.desktopRoots.dataHome + "/mime/packages/norvella-encrypted.xml"));

    // The autostart shortcut is made at OK, with the flags.
    page.Cbox1->setCurrentIndex(4);
    Click(window->SbOk());
    EXPECT_TRUE(QFileInfo::exists(services.desktopRoots.configHome + "/autostart/norvella.desktop"));
    EXPECT_EQ(Line(39), "NorvopziExstensionShellDouble1 = True");
    EXPECT_EQ(Line(40), "NorvopziExstensionShellDouble2 = False");
    EXPECT_TRUE(modals.isEmpty());
}

// A plain file sits where the applications folder would go, so writing the desktop entry fails.
TEST_F(OptionsWindow, ARefusedRegistrationShowsTheRefusalAndKeepsTheFlag)
{
    QDir().mkpath(services.desktopRoots.dataHome);
    QFile blocker(services.desktopRoots.dataHome + "/applications");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The dialog is shown for real once, to read its memo's hint.
    QString hint;
    // Replaces the fixture's modal hook with one that also shows the dialog briefly, to read the
    // memo's tooltip.
    shellServices.showModal = [&](QDialog* dialog) {
        modals << dialog->objectName();
        dialog->show();
        hint = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toolTip();
        dialog->hide();
    };
    Open(8);
    window->page8->Cb5->setChecked(false);
    Click(window->page8->Sbas);
    // The refusal appears only as the FrmUac dialog. No message box is shown, the card label stays
    // off and OK leaves flag 40 False.
    EXPECT_EQ(modals, QStringList{"FrmUac"});
    EXPECT_EQ(hint, QStringLiteral("Permessi delle cartelle del desktop: correggere e riavviare la sessione"));
    EXPECT_FALSE(window->page8->Lab_scheda);
    EXPECT_TRUE(shell.box.shown.isEmpty());
    Click(window->SbOk());
    EXPECT_EQ(Line(40), "NorvopziExstensionShellDouble2 = False");
}

TEST_F(OptionsWindow, DictionaryPageCountsAddsAndRefuses)
{
    // Each index's digits 0-9 are mapped to the letters a-j after a leading c. For example, 120
    // becomes "cbca". All 1234 words therefore belong in the C letter file.
    const QString folder = shell.dir.path() + "/Dizionari/Italiano";
    QDir().mkpath(folder);
    QList<QByteArray> words;
    for (int i = 0; i < 1234; ++i)
        words << "c" + QByteArray::number(i).replace('0', 'a').replace('1', 'b').replace('2', 'c').replace('3', 'd')
                          .replace('4', 'e').replace('5', 'f').replace('6', 'g').replace('7', 'h').replace('8', 'i')
                          .replace('9', 'j');
    const QString letterC = folder + "/itC.vdt";
    ASSERT_TRUE(DictionaryFile::Save(letterC, words));
    Open(10);
    DictionaryPage& page = *window->page10;
    ASSERT_EQ(page.Cbdiz->currentIndex(), 0);

    // Typing a word starting with c selects the C file and shows its word count and whether the
    // word is present.
    Type(page.EdRic, "casa");
    EXPECT_EQ(page.Lab_vol->text(), "Dizionario Italiano alla lettera c contiene 1234 vocaboli");
    EXPECT_EQ(page.Lab_pre->text(), "Il vocabolo selezionato non è presente nel dizionario");
    // Adding appends the word at the end, shows one message and clears the field.
    Click(page.SbAg);
    EXPECT_EQ(DictionaryFile::Load(letterC), words + QList<QByteArray>{"casa"});
    EXPECT_EQ(shell.box.shown.size(), 1);
    EXPECT_TRUE(page.EdRic->text().isEmpty());

    // A present word writes nothing.
    const QByteArray before = Bytes(letterC);
    Type(page.EdRic, "casa");
    EXPECT_EQ(page.Lab_pre->text(), "Il vocabolo selezionato è presente nel dizionario");
    Click(page.SbAg);
    EXPECT_EQ(Bytes(letterC), before);

    // A letter file that is there but cannot be read is never written over.
    QDir().mkpath(folder + "/itD.vdt");
    Type(page.EdRic, "dado");
    Click(page.SbAg);
    EXPECT_TRUE(QFileInfo(folder + "/itD.vdt").isDir());

    // Pasted text with anything but a-z is refused whole; capitals and digits cannot be typed.
    Type(page.EdRic, "");
    QApplication::clipboard()->setText("../x");
    QTest::keyClick(page.EdRic, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(page.EdRic, "A1");
    EXPECT_TRUE(page.EdRic->text().isEmpty());
}

// TestKey bytes are turned into a QString with one Latin-1 character per byte, so keys can be
// compared and cut as text. The list starts with the key held before any typing.
TEST_F(OptionsWindow, TestPageShowsWhatProtectedTypingHolds)
{
    Open(4);
    TypingTestPage& page = *window->page4;
    ASSERT_TRUE(page.Cbumbrix->isChecked());
    ASSERT_EQ(page.Tb1->value(), 4);
    QStringList keys{QString::fromLatin1(reinterpret_cast<const char*>(page.TestKey().data()),
                                         static_cast<qsizetype>(page.TestKey().size()))};
    QStringList shown;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(page.Edit4, 'a');
        keys << QString::fromLatin1(reinterpret_cast<const char*>(page.TestKey().data()),
                                    static_cast<qsizetype>(page.TestKey().size()));
        shown << page.Lab_key->text();
    }
    // Protected typing shows one space for each typed character.
    EXPECT_EQ(page.Edit4->text(), QString(5, QLatin1Char(' ')));
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), 6); // a new test key after each key
    shown.removeDuplicates();
    EXPECT_EQ(shown.size(), 5); // the same letter shows a new cipher text each time
    // With Tb1 at 4 the label counts 5 typed characters plus 40 from the key. Lab_strin is the
    // typed text followed by the first 40 characters of the latest key.
    EXPECT_EQ(page.Label16->text(), "5 + 40 CHR");
    EXPECT_EQ(page.Lab_strin->text(), "aaaaa" + keys.last().left(40));

    // Tb1 at 0 drops the key padding from Lab_strin.
    page.Tb1->setValue(0);
    EXPECT_EQ(page.Lab_strin->text(), "aaaaa");
    Click(page.Cbumbrix); // protection off: the text in clear
    EXPECT_EQ(page.Edit4->text(), "aaaaa");
    Click(page.Cbumbrix);
    EXPECT_EQ(page.Edit4->text(), QString(5, QLatin1Char(' ')));

    // Tb1 is still 0 here, so the label's second count reads 00.
    QTest::keyClicks(page.Edit4, QString(36, QLatin1Char('b')));
    EXPECT_EQ(page.Edit4->PasswordLength(), 40);
    EXPECT_EQ(page.Label16->text(), "40 + 00 CHR");
    QTest::keyClick(page.Edit4, 'c'); // the 41st character is refused
    EXPECT_EQ(page.Edit4->PasswordLength(), 40);
}

TEST_F(OptionsWindow, ColoursFontsAndSoundsOfTheInterfacePage)
{
    // The fake picker always returns red 0x12, green 0x34 and blue 0x56.
    services.chooseColor = [](QWidget*, const QColor&) { return QColor(0x12, 0x34, 0x56); };
    services.chooseFont = [](QWidget*, const QFont& initial, bool* ok) {
        QFont f = initial;
        f.setFamily("DejaVu Sans");
        f.setPointSize(11);
        f.setBold(true);
        f.setItalic(true);
        f.setUnderline(false);
        *ok = true;
        return f;
    };
    Open(9);
    InterfacePage& page = *window->page9;
    page.Cbcol->setCurrentIndex(2);
    Click(page.SbCol);
    // The colour is stored as a decimal integer with red in the low byte: 0x563412, which is
    // 5649426.
    EXPECT_EQ(shell.config.ListConf[63], QString("WorkBlockPanelsColor = %1").arg(0x563412));
    // A font for the record grid; the colour picked before and not saved is dropped by the reload.
    page.Cbcol->setCurrentIndex(1);
    Click(page.SbFont);
    EXPECT_EQ(shell.config.ListConf[63], ConfigTemplate::Line(63));
    const QStringList font = shell.config.ListConf.mid(56, 7);
    EXPECT_EQ(font, QStringList({"Listpasswfont = DejaVu Sans", "ListpasswfontColor = 0", "ListpasswfontSize = 11",
                                 "ListpasswfontStyle(fsBold) = True", "ListpasswfontStyle(fsItalic) = True",
                                 "ListpasswfontStyle(fsUnderline) = False", "ListpasswfontStyle(fsStrikeOut) = False"}));
    // Restoring only the fonts' styles of the grid.
    page.Cb10->setChecked(false);
    page.Cb11->setChecked(true);
    Click(page.SbRip);
    EXPECT_EQ(shell.config.ListConf[55], ConfigTemplate::Line(55));
    EXPECT_EQ(shell.config.ListConf[59], "ListpasswfontStyle(fsBold) = False");
    EXPECT_EQ(shell.config.ListConf[60], "ListpasswfontStyle(fsItalic) = False");
    EXPECT_EQ(shell.config.ListConf[56], "Listpasswfont = DejaVu Sans");

    // A sound browsed for "Apertura programma" is saved at once, folder and name.
    const QString sounds = shell.dir.path() + "/Suoni";
    QDir().mkpath(sounds);
    QFile bell(sounds + "/bell.wav");
    ASSERT_TRUE(bell.open(QIODevice::WriteOnly));
    bell.close();
    QString startFolder;
    // The fake file dialog records the folder it was asked to start in and always returns the bell
    // file.
    shellServices.chooseFile = [&](QWidget*, const FileRequest& r) {
        startFolder = r.folder;
        return sounds + "/bell.wav";
    };
    // Finds the tree item whose UserRole value equals node, scrolls it into view and clicks its
    // centre. A failed ASSERT returns only from the lambda.
    auto clickNode = [&](int node) {
        QTreeWidgetItemIterator it(page.Tw1);
        while (*it && (*it)->data(0, Qt::UserRole).toInt() != node)
            ++it;
        ASSERT_TRUE(*it);
        page.Tw1->scrollToItem(*it);
        QTest::mouseClick(page.Tw1->viewport(), Qt::LeftButton, {}, page.Tw1->visualItemRect(*it).center());
    };
    clickNode(1);
    EXPECT_TRUE(page.Cbsong->isEnabled());
    Click(page.SbApri);
    // The stored sound folder does not exist, so the dialog starts in /usr/share/sounds. The
    // chosen file's folder and name are written to disk at once.
    EXPECT_EQ(startFolder, "/usr/share/sounds"); // the stored default folder is not there
    EXPECT_EQ(Line(66), "NorvDefaultPathSongs = " + sounds);
    EXPECT_EQ(Line(67), "NorvDefaultSongOpenPrg = bell.wav");
    EXPECT_TRUE(page.SbTest->isEnabled());
    Click(page.SbTest);
    EXPECT_EQ(shell.player.played, QStringList{sounds + "/bell.wav"});
    clickNode(10); // a group: no sound to choose
    EXPECT_FALSE(page.Cbsong->isEnabled());
    EXPECT_FALSE(page.SbApri->isEnabled());
}

// Ctrl+Tab and Ctrl+Shift+Tab, sent to whatever control has the focus, go round all ten pages:
// from the control each page gives the focus when it turns up, and from every control of every
// page (a combo box, a text field, a list, a button).
TEST_F(OptionsWindow, CtrlTabTurnsEveryPageFromAnyControl)
{
    Open(1);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTabWidget* pages = window->PageControl1();
    const auto press = [](QWidget* target, int step) {
        if (step > 0)
            QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier);
        else   // as the keyboard gives it: Shift+Tab arrives as Backtab
            QTest::keyClick(target, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    };
    const auto name = [](const QWidget* w) {
        return w ? QString("%1 %2").arg(w->metaObject()->className(), w->objectName()).toStdString() : std::string("nothing");
    };

    // Ten forward presses and then ten backward ones, each sent to whatever widget holds focus
    // after the previous page change. The modulo wraps the index: from 9 with step 1 to 0, from 0
    // with step -1 to 9.
    for (const int step : {1, -1}) {
        for (int turn = 0; turn < 10; ++turn) {
            const int from = pages->currentIndex();
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus && window->isAncestorOf(focus)) << name(focus);
            press(focus, step);
            ASSERT_EQ(pages->currentIndex(), (from + step + 10) % 10)
                << "step " << step << " from page " << from + 1 << ", focus on " << name(focus);
        }
    }

    for (int page = 0; page < 10; ++page) {
        ShowPage(page + 1);
        // Every child of the page, plus the tab bar and the OK button.
        QList<QWidget*> controls = pages->widget(page)->findChildren<QWidget*>();
        controls << pages->tabBar() << window->SbOk();
        for (QWidget* control : controls) {
            for (const int step : {1, -1}) {
                // Each press changes the page, so the page is shown again before each attempt.
                ShowPage(page + 1);
                // Hidden, disabled and non-tab-focus controls are skipped, as are controls that do
                // not take the focus when asked.
                if (!control->isVisible() || !control->isEnabled() || !(control->focusPolicy() & Qt::TabFocus))
                    continue;
                control->setFocus(Qt::TabFocusReason);
                if (QApplication::focusWidget() != control)
                    continue;
                press(control, step);
                EXPECT_EQ(pages->currentIndex(), (page + step + 10) % 10)
                    << "step " << step << " from page " << page + 1 << ", focus on " << name(control);
            }
        }
    }
}
