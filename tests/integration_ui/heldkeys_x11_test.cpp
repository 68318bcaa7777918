// A key held down on the real keyboard of the X server, whose own auto-repeat sends the key again
// and again until it comes up: its repeats act on no box or window of the program that came up
// (or came back to the front) after the key went down.
#include "integrationfixture.h"

#include "app/ui/autotypelauncher.h"
#include "app/ui/qtmessageboxhost.h"
#include "app/ui/windowlaunchers.h"
#include "autotype/autotypeengine.h"
#include "autotype/ui/entryautotypingpage.h"
#include "autotype/ui/tfrmautocompo.h"
#include "files/cardbackup.h"
#include "files/encryptedfile.h"
#include "files/filerun.h"
#include "files/ui/tfrmbackup.h"
#include "foundation/fixedtexts.h"
#include "platform/x11windowsystem.h"
#include "secureinput/ui/taklledit.h"
#include "support/realmessagebox.h"
#include "support/waitfor.h"
#include "support/x11keyinto.h"
#include "support/x11user.h"
#include "listedtarget.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QAbstractNativeEventFilter>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <X11/XKBlib.h>
#include <xcb/xcb.h>
#include <X11/keysym.h>

#include <atomic>
#include <deque>
#include <thread>

// Xlib's names of its event types hide Qt's.
#undef KeyPress
#undef KeyRelease

namespace {

// Repeats the program gets of a held key before the test lets it up: at the delay and rate set
// below, about a second of holding.
constexpr int kRepeats = 25;

// Counts the presses and releases of one key that the X server sends the program, wherever they
// go (a window that a box blocks drops them unseen).
class KeyCounter : public QAbstractNativeEventFilter {
public:
    explicit KeyCounter(quint32 keycode) : keycode_(keycode) { qApp->installNativeEventFilter(this); }
    ~KeyCounter() override { qApp->removeNativeEventFilter(this); }
    int presses = 0;    // with the repeats
    int releases = 0;   // with those between repeats, where the server sends them

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & ~0x80;
        if ((kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE)
            && reinterpret_cast<const xcb_key_press_event_t*>(event)->detail == keycode_)
            ++(kind == XCB_KEY_PRESS ? presses : releases);
        return false;
    }

private:
    quint32 keycode_;
};

class HeldKeysX11 : public X11UserTest {
protected:
    void SetUp() override
    {
        X11UserTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The server's own auto-repeat, on, soon and fast; put back as it was after the test.
        Display* x = display->Handle();
        XKeyboardState state{};
        XGetKeyboardControl(x, &state);
        repeatWasOn_ = state.global_auto_repeat == AutoRepeatModeOn;
        ASSERT_TRUE(XkbGetAutoRepeatRate(x, XkbUseCoreKbd, &delay_, &interval_));
        XAutoRepeatOn(x);
        ASSERT_TRUE(XkbSetAutoRepeatRate(x, XkbUseCoreKbd, 250, 30));
        XSync(x, False);
        MakeProgram();
    }
    // The program, fresh; its boxes as real boxes.
    void MakeProgram()
    {
        f.reset();
        f = std::make_unique<ProgramUi>();
        // The program's boxes as real boxes, each given to the next step of the test once it is
        // up and has the keyboard; the step answers it or leaves it up. A box no step waits for
        // is answered No or OK, and fails the test.
        f->box.present = [this](MessageBoxHost::Type type, const QString&, const QString& text, MessageBoxHost::Buttons buttons) {
            if (boxSteps.empty()) {
                ADD_FAILURE() << "a box the test did not expect: " << text.toStdString();
                PressOnNextBox(buttons == MessageBoxHost::Buttons::YesNo ? QMessageBox::No : QMessageBox::Ok);
            } else {
                std::function<void(QMessageBox&)> step = std::move(boxSteps.front());
                boxSteps.pop_front();
                PressOnNextBox(QMessageBox::NoButton, [this, step](QMessageBox& box) {
                    if (Up(&box))
                        step(box);
                    // A step that failed may leave its box up: answered here, the test goes on
                    // to report.
                    if (box.isVisible() && !box.buttons().isEmpty())
                        box.buttons().constLast()->click();
                }, /*leave=*/false);
            }
            return realBox.Show(type, text, buttons);
        };
    }
    void TearDown() override
    {
        if (held_)
            Up(held_);
        if (f)
            RepeatsAsPressesAlone(false);
        if (f)
            f->Main().Session().Close();
        f.reset();
        if (display && display->Handle()) {
            Display* x = display->Handle();
            XkbSetAutoRepeatRate(x, XkbUseCoreKbd, delay_, interval_);
            if (!repeatWasOn_)
                XAutoRepeatOff(x);
            XSync(x, False);
        }
    }

    // Whether w is on the screen where the window manager put it, active with the X keyboard
    // focus (a key pressed now goes to it).
    bool Up(QWidget* w)
    {
        return WaitFor([&] { return w->isVisible() && Settled(w) && w->isActiveWindow() && HoldsKeyboard(w); },
                       "the window up, active and with the keyboard");
    }
    // Shows a window of the program as the user has it: in front, with the keyboard.
    void ShowUp(QWidget* w)
    {
        w->show();
        w->raise();
        w->activateWindow();
        ASSERT_TRUE(Up(w));
    }
    // How the server sends the program a held key's repeats: a release and a press for each
    // (the default), or presses alone (detectable auto-repeat on the program's connection, as a
    // toolkit may ask for; Qt then tells the first repeat it gets from a fresh press only by what
    // it saw before).
    void RepeatsAsPressesAlone(bool on)
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        ASSERT_TRUE(x11 && x11->display());
        Bool supported = False;
        XkbSetDetectableAutoRepeat(x11->display(), on ? True : False, &supported);
        XSync(x11->display(), False);
        ASSERT_TRUE(supported);
    }
    quint32 Keycode(std::uint32_t keysym) const { return XKeysymToKeycode(display->Handle(), keysym); }

    // The key goes down and stays down (also when it went down elsewhere, as other = true says).
    void Down(std::uint32_t keysym, bool other = false)
    {
        if (!other) {
            keys->KeyDown(keysym);
            keys->Sync();
        }
        held_ = keysym;
    }
    void Up(std::uint32_t keysym)
    {
        keys->KeyUp(keysym);
        keys->Sync();
        held_ = 0;
    }
    // The held key goes on until kRepeats of its repeats have reached the program, then comes up;
    // returns once its release has reached the program.
    ::testing::AssertionResult RepeatThenUp(std::uint32_t keysym)
    {
        KeyCounter counter(Keycode(keysym));
        if (auto repeated = WaitFor([&] { return counter.presses >= kRepeats; }, "the repeats of the held key"); !repeated)
            return repeated;
        Up(keysym);
        const int before = counter.releases;
        return WaitFor([&] { return counter.releases > before && !DownNow(keysym); }, "the release of the held key");
    }
    bool DownNow(std::uint32_t keysym) const
    {
        char keymap[32] = {};
        XQueryKeymap(display->Handle(), keymap);
        const quint32 code = Keycode(keysym);
        return (static_cast<unsigned char>(keymap[code / 8]) >> (code % 8)) & 1;
    }

    // A step for a box: the key goes down on it (a first press, which answers it) and stays down.
    std::function<void(QMessageBox&)> AnswerAndHold(std::uint32_t keysym)
    {
        return [this, keysym](QMessageBox& box) {
            Down(keysym);
            EXPECT_TRUE(WaitFor([&] { return !box.isVisible(); }, "the box answered by the press of the key"));
        };
    }
    // A step for a box that came up under the held key: the repeats go on, then the key comes up
    // (stayed: whether the box was still up then); a fresh press answers the box, and stays down
    // when holdOn says so.
    std::function<void(QMessageBox&)> OutlastTheRepeats(std::uint32_t keysym, bool& stayed, bool holdOn)
    {
        return [this, keysym, &stayed, holdOn](QMessageBox& box) {
            EXPECT_TRUE(RepeatThenUp(keysym));
            stayed = box.isVisible();
            if (holdOn)
                Down(keysym);
            else
                Press(keysym);
            EXPECT_TRUE(WaitFor([&] { return !box.isVisible(); }, "the box answered by a fresh press"));
        };
    }

    // A Test run (run) into the window titled title, stopped by Esc pressed there and held: the
    // box that says the run stopped comes up under the key's repeats and stays, and so does
    // `window` behind it; a fresh Esc closes the box.
    void StopATestWithAHeldEsc(const std::function<AutoTypeEngine::Outcome()>& run, const QString& title, QWidget* window)
    {
        bool stayed = false;
        bool freshClosed = false;
        boxSteps.push_back([&](QMessageBox& box) {
            EXPECT_EQ(box.text(), FixedTexts::Text(FixedTexts::Id::AutoTypeStopped));
            EXPECT_TRUE(RepeatThenUp(XK_Escape));
            stayed = box.isVisible() && window->isVisible();
            Press(XK_Escape);
            freshClosed = WaitFor([&] { return !box.isVisible(); }, "the box closed by a fresh Esc");
        });
        {
            KeyInto esc(title);
            Down(XK_Escape, /*other=*/true);
            EXPECT_EQ(run(), AutoTypeEngine::Outcome::Failed);
            EXPECT_TRUE(esc.Pressed());
        }
        EXPECT_TRUE(stayed) << "the repeats closed the box or the window behind it";
        EXPECT_TRUE(freshClosed);
        EXPECT_TRUE(window->isVisible());
    }

    std::unique_ptr<ProgramUi> f;
    QtMessageBoxHost realBox;
    std::deque<std::function<void(QMessageBox&)>> boxSteps;

private:
    std::uint32_t held_ = 0;
    bool repeatWasOn_ = true;
    unsigned delay_ = 660;
    unsigned interval_ = 40;
};

// The recipe window's Test into another program's window, stopped by a held Esc: the window
// keeps its texts, user name, password and recipe.
TEST_F(HeldKeysX11, EscHeldToStopARecipeTestClosesNeitherItsBoxNorTheRecipeWindow)
{
    TargetWindow target;
    ASSERT_NO_FATAL_FAILURE(StartListedTarget(target, QStringLiteral("Prova ricetta")));
    f->app->Launchers().AutoType().Player()->SetCharacterDelay(2);
    TFrmAutocompo* w = f->app->Launchers().AutoType().RecipeWindow();
    ASSERT_NE(w, nullptr);
    w->setModal(false);
    ASSERT_NO_FATAL_FAILURE(ShowUp(w));
    w->cb1->setChecked(true);
    emit w->cb1->clicked(true);
    w->Memo1->setPlainText("ciao");
    w->EdSito->setText("Prova ricetta");
    // The run waits in the target's window for the Esc (keys typed after it would end the
    // server's repeat of Esc, as a key pressed after another does).
    w->EdLogin->setText("sleep-20000-testo-0-username-password");
    w->EdUser->setText("anna");
    // Put in by the program: typed keys send decoys through the X server, and a key that
    // arrives after Esc went down ends the server's repeat of Esc.
    w->Edit1->WritePassword(AsBytes(QByteArrayLiteral("Segreto5")));
    w->EdSito->setFocus();   // nor a protected field's decoys during the run

    for (const bool pressesAlone : {false, true}) {
        SCOPED_TRACE(pressesAlone ? "repeats as presses alone" : "repeats as releases and presses");
        ASSERT_NO_FATAL_FAILURE(RepeatsAsPressesAlone(pressesAlone));
        StopATestWithAHeldEsc([w] { return w->SbtestClick(); }, QStringLiteral("Prova ricetta"), w);
        EXPECT_EQ(w->Memo1->toPlainText(), "ciao");
        EXPECT_EQ(w->EdSito->text(), "Prova ricetta");
        EXPECT_EQ(w->EdLogin->text(), "sleep-20000-testo-0-username-password-");
        EXPECT_EQ(w->EdUser->text(), "anna");
        EXPECT_EQ(w->Edit1->PasswordLength(), 8);
        EXPECT_EQ(target.Text(), QString());
    }
    w->close();
}

// The entry editor's Test on its Internet page, stopped by a held Esc, with the anti-keylogger
// backdrop behind the editor and without: the editor stays with the entry's unsaved edits.
TEST_F(HeldKeysX11, EscHeldToStopTheEditorsTestClosesNeitherItsBoxNorTheEditor)
{
    TargetWindow target;
    ASSERT_NO_FATAL_FAILURE(StartListedTarget(target, QStringLiteral("Prova editor")));
    f->app->Launchers().AutoType().Player()->SetCharacterDelay(2);
    TFrmMain& main = f->Main();
    main.Action(ActionId::Nuovascheda)->trigger();
    for (const auto& [backdrop, pressesAlone] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(backdrop ? "backdrop" : "no backdrop");
        SCOPED_TRACE(pressesAlone ? "repeats as presses alone" : "repeats as releases and presses");
        ASSERT_NO_FATAL_FAILURE(RepeatsAsPressesAlone(pressesAlone));
        { SettingsSnapshot changed = main.Settings(); changed.lab_akl = backdrop; main.UseSettings(changed); }
        ASSERT_NO_FATAL_FAILURE(ShowUp(&main));
        ClickNode(main, 1);
        bool seen = false;
        ModalWatcher watcher([&](QWidget* modal) {
            auto* editor = qobject_cast<TFrmPasw*>(modal);
            ASSERT_NE(editor, nullptr) << modal->metaObject()->className();
            seen = true;
            EXPECT_EQ(main.Routing().GrayForm1, backdrop);
            ASSERT_TRUE(Up(editor));
            auto* page = editor->findChild<EntryAutoTypingPage*>();
            ASSERT_NE(page, nullptr);
            editor->EdIdent->setText("Posta");
            editor->cb1->setChecked(true);
            emit editor->cb1->clicked(true);
            editor->EdSito->setText("Prova editor");
            editor->Memo1->setPlainText("ciao");
            editor->Edlogin->setText("sleep-20000-testo-0-username-password");
            editor->EdUser->setText("anna");
            editor->Edit1->WritePassword(AsBytes(QByteArrayLiteral("Segreto5")));
            editor->EdSito->setFocus();

            StopATestWithAHeldEsc([page] { return page->SbTestClick(); }, QStringLiteral("Prova editor"), editor);
            EXPECT_EQ(editor->EdIdent->text(), "Posta");
            EXPECT_EQ(editor->Memo1->toPlainText(), "ciao");
            EXPECT_EQ(editor->EdUser->text(), "anna");
            EXPECT_EQ(editor->Edit1->PasswordLength(), 8);
        });
        main.Action(ActionId::Inseriscipas)->trigger();
        EXPECT_TRUE(seen);
        EXPECT_EQ(target.Text(), QString());
    }
}

// The backup window: two cards listed and an archive password typed; Esc answers the question
// "Cancellare lista?" and is held. Its repeats leave the backup window, its list and its password.
TEST_F(HeldKeysX11, EscHeldOverTheClearListQuestionKeepsTheBackupWindow)
{
    QDir(f->Folder()).mkpath(QStringLiteral("Schede"));
    for (const char* name : {"Banca.tlq", "Casa.tlq"}) {
        QFile card(f->Folder() + QStringLiteral("Schede/") + QString::fromLatin1(name));
        ASSERT_TRUE(card.open(QIODevice::WriteOnly));
        card.write("scheda");
    }
    std::unique_ptr<QDialog> dialog(f->app->Launchers().factories.backup(&f->Main()));
    auto* w = qobject_cast<TFrmBackup*>(dialog.get());
    ASSERT_NE(w, nullptr);
    w->setModal(false);
    ASSERT_NO_FATAL_FAILURE(ShowUp(w));
    w->SbInsertClick();
    ASSERT_EQ(w->Lv_pas->topLevelItemCount(), 2);
    w->Edit1->WritePassword(AsBytes(QByteArrayLiteral("Archivio9")));

    bool answered = false;
    boxSteps.push_back([&](QMessageBox& box) {
        EXPECT_EQ(box.text(), QStringLiteral("Cancellare lista?"));
        Down(XK_Escape);
        answered = WaitFor([&] { return !box.isVisible(); }, "the question answered by the press of Esc");
    });
    Click(w->SbClear);
    ASSERT_TRUE(WaitFor([&] { return answered; }, "the question and its answer"));
    EXPECT_TRUE(RepeatThenUp(XK_Escape));
    EXPECT_TRUE(w->isVisible()) << "the repeats closed the backup window";
    EXPECT_EQ(w->Lv_pas->topLevelItemCount(), 2);
    EXPECT_EQ(w->Edit1->PasswordLength(), 9);
}

// The restore of an archive of two cards that both exist: Enter answers the first "Sostituirlo?"
// and is held, and its repeats leave the second question up; a fresh Enter answers that one and
// is held, and its repeats leave the outcome up to be read.
TEST_F(HeldKeysX11, EnterHeldOverTheRestoreQuestionsAnswersOnlyTheFirst)
{
    const QString folder = f->Folder() + QStringLiteral("Schede");
    QDir().mkpath(folder);
    QStringList cards;
    for (const char* name : {"Banca.tlq", "Casa.tlq"}) {
        cards << folder + QLatin1Char('/') + QString::fromLatin1(name);
        QFile card(cards.last());
        ASSERT_TRUE(card.open(QIODevice::WriteOnly));
        card.write("archiviata");
    }
    const QString archive = f->Folder() + QStringLiteral("copia.zip");
    ASSERT_TRUE(CardBackup::Backup(cards, archive, ZipLevel::Fastest, {}));
    for (const QString& path : cards) {
        QFile card(path);
        ASSERT_TRUE(card.open(QIODevice::WriteOnly));
        card.write("nuova");
    }
    std::unique_ptr<QDialog> dialog(f->app->Launchers().factories.backup(&f->Main()));
    auto* w = qobject_cast<TFrmBackup*>(dialog.get());
    ASSERT_NE(w, nullptr);
    w->setModal(false);
    ASSERT_NO_FATAL_FAILURE(ShowUp(w));
    w->PageControl1->setCurrentIndex(TFrmBackup::RestorePage);
    w->ComboBox2->setCurrentText(archive);
    w->Edit3->setText(folder);
    w->cb3->setChecked(false);   // no file manager shows the folder afterwards

    bool secondStayed = false;
    bool outcomeStayed = false;
    boxSteps = {AnswerAndHold(XK_Return), OutlastTheRepeats(XK_Return, secondStayed, /*holdOn=*/true),
                OutlastTheRepeats(XK_Return, outcomeStayed, /*holdOn=*/false)};
    Click(w->SbRest);
    ASSERT_TRUE(WaitFor([&] { return boxSteps.empty() && !QApplication::activeModalWidget(); },
                        "the restore's questions and outcome"));
    EXPECT_TRUE(secondStayed) << "the repeats answered the second question";
    EXPECT_TRUE(outcomeStayed) << "the repeats closed the outcome";
    const QStringList texts = f->TakeMessages();
    ASSERT_EQ(texts.size(), 3) << qPrintable(texts.join('\n'));
    EXPECT_EQ(texts[0], FixedTexts::Text(FixedTexts::Id::RestoreReplaceCard).arg(cards[0]));
    EXPECT_EQ(texts[1], FixedTexts::Text(FixedTexts::Id::RestoreReplaceCard).arg(cards[1]));
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("Ripristino completato"))) << qPrintable(texts[2]);
    EXPECT_TRUE(w->isVisible());
}

// The file window's run over a file whose encrypted copy exists: Enter answers "Sostituirli?"
// and is held, and its repeats leave the outcome "La selezione è stata cifrata!" up to be read.
TEST_F(HeldKeysX11, EnterHeldOverTheFileRunsQuestionLeavesItsOutcomeUp)
{
    // The first encryption registers the encrypted files' type: in the test's own folders.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_DATA_HOME", dataHome);
        qputenv("XDG_CONFIG_HOME", configHome);
        if (dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        if (configHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
    });
    qputenv("XDG_DATA_HOME", (f->Folder() + QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (f->Folder() + QStringLiteral("config")).toLocal8Bit());
    QTemporaryDir files;   // outside the program folder, whose files no run takes
    const QString plain = files.filePath(QStringLiteral("lettera.txt"));
    // The encrypted copy there already, packed first or not, as the window's settings say.
    for (const QString& path : {plain, EncryptedFile::EncryptedName(plain),
                                EncryptedFile::EncryptedName(plain + FileRun::PackedSuffix())}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("testo della lettera");
    }

    bool outcomeStayed = false;
    boxSteps = {AnswerAndHold(XK_Return), OutlastTheRepeats(XK_Return, outcomeStayed, /*holdOn=*/false)};
    ASSERT_NO_FATAL_FAILURE(ShowUp(&f->Main()));
    bool seen = false;
    ModalWatcher watcher([&](QWidget* w) {
        seen = true;
        ASSERT_TRUE(Up(w));
        for (const char* name : {"Edit1", "Edit3"}) {
            auto* field = w->findChild<TAklEdit*>(QString::fromLatin1(name));
            ASSERT_NE(field, nullptr);
            field->WritePassword(AsBytes(QByteArrayLiteral("Segreto9")));
        }
        Click(w->findChild<QPushButton*>(QStringLiteral("SbCif")));
        EXPECT_TRUE(WaitFor([&] { return boxSteps.empty() && QApplication::activeModalWidget() == w; },
                            "the run's question and outcome"));
    });
    f->app->Launchers().OpenFileEncryption({plain});
    EXPECT_TRUE(seen);
    EXPECT_TRUE(outcomeStayed) << "the repeats closed the outcome";
    const QStringList texts = f->TakeMessages();
    ASSERT_EQ(texts.size(), 2) << qPrintable(texts.join('\n'));
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("Sostituirli?"))) << qPrintable(texts[0]);
    EXPECT_EQ(texts[1], QStringLiteral("La selezione è stata cifrata!"));
}

// A key pressed just after the keyboard moved to another window of the program, while the program
// was still busy and had not seen the move yet: by the time the program asks the keyboard, the key
// is down, yet its press came after the move and acts. The keyboard moves to another window of the
// program, or to the menu that Alt+F opens; the program sees both, and the key, only after.
TEST_F(HeldKeysX11, AKeyPressedRightAfterTheKeyboardMovedActs)
{
    QLineEdit first;
    first.setWindowTitle(QStringLiteral("Prima"));
    QMainWindow second;
    second.setWindowTitle(QStringLiteral("Seconda"));
    auto* field = new QLineEdit(&second);
    second.setCentralWidget(field);
    int chosen = 0;
    QMenu* file = second.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Vai"), [&chosen] { ++chosen; });
    ASSERT_NO_FATAL_FAILURE(ShowUp(&second));
    ASSERT_NO_FATAL_FAILURE(ShowUp(&first));
    Display* x = display->Handle();

    // The keyboard moves at the server, then the key goes down, all before the program reads a
    // thing (the test holds the program's thread until the key is down).
    {
        SCOPED_TRACE("to another window");
        XSetInputFocus(x, static_cast<Window>(second.winId()), RevertToParent, CurrentTime);
        XSync(x, False);
        Down(XK_v);
        EXPECT_TRUE(WaitFor([&] { return !field->text().isEmpty(); }, "the key in the window the keyboard moved to"));
        Up(XK_v);
        // The press, and the repeats of a press made here, if the key was down long enough.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^v+$")).match(field->text()).hasMatch()) << field->text().toStdString();
    }
    {
        SCOPED_TRACE("to the menu Alt+F opens");
        ASSERT_TRUE(Up(&second));
        keys->KeyDown(XK_Alt_L);
        keys->TypeKeysym(XK_f);
        keys->KeyUp(XK_Alt_L);
        Down(XK_v);
        EXPECT_TRUE(WaitFor([&] { return chosen == 1; }, "the menu's item chosen by its key"));
        Up(XK_v);
        EXPECT_TRUE(WaitFor([&] { return !file->isVisible(); }, "the menu closed"));
        EXPECT_EQ(chosen, 1);
    }
}

// The close question of a changed card ("Scheda modificata: memorizzare?", asked when the window
// manager closes the main window, as on Alt+F4) takes no key pressed before it came up: "s" for
// Sì pressed right after the close, as the question is about to come up, tapped, or held on with
// the X server's repeat delay at 300, 500 and 660 ms. The question stays; a fresh "n" answers No.
TEST_F(HeldKeysX11, AKeyPressedAsTheCloseQuestionComesUpDoesNotAnswerIt)
{
    const struct {
        const char* what;
        unsigned delayMs;
        bool tap;
    } cases[] = {{"a tap", 500, true},
                 {"held, repeat delay 300 ms", 300, false},
                 {"held, repeat delay 500 ms", 500, false},
                 {"held, repeat delay 660 ms", 660, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeProgram();
        Display* x = display->Handle();
        ASSERT_TRUE(XkbSetAutoRepeatRate(x, XkbUseCoreKbd, c.delayMs, 30));
        XSync(x, False);
        TFrmMain& main = f->Main();
        main.CardCmds().NuovaschedaExecute();
        AddEntry(main, QStringLiteral("pw-uno"));
        ASSERT_TRUE(main.CardDirty());
        ShowUp(&main);
        KeyCounter counter(Keycode(XK_s));
        bool stayed = false;
        bool answered = false;
        QString asked;
        boxSteps.push_back([&](QMessageBox& box) {
            asked = box.text();
            if (c.tap) {
                EXPECT_TRUE(WaitFor([&] { return counter.releases > 0; }, "the tap's release at the program"));
                // Every event that came before it handled.
                bool reached = false;
                QMetaObject::invokeMethod(&box, [&reached] { reached = true; }, Qt::QueuedConnection);
                EXPECT_TRUE(WaitFor([&] { return reached; }, "the events before it handled"));
            } else {
                EXPECT_TRUE(RepeatThenUp(XK_s));
            }
            stayed = box.isVisible();
            Press(XK_n);
            answered = WaitFor([&] { return !box.isVisible(); }, "the question answered by a fresh n");
        });
        // A window that the answer Sì opens (the save of the new card) is sent back at once, from
        // within its own loop, and named.
        QStringList opened;
        QTimer sendBack;
        sendBack.setInterval(20);
        QObject::connect(&sendBack, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && !qobject_cast<QMessageBox*>(dialog)) {
                opened << dialog->objectName();
                dialog->reject();
            }
        });
        sendBack.start();
        // "s" goes down as the question is about to come up, after the close.
        f->box.onShow = [&](const QString&) {
            if (c.tap) {
                Press(XK_s);
            } else {
                Down(XK_s);
            }
        };
        // The window manager's close of the main window.
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = static_cast<Window>(main.winId());
        e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, e.xclient.window, False, NoEventMask, &e);
        XSync(x, False);
        EXPECT_TRUE(WaitFor([&] { return !main.isVisible() || !opened.isEmpty(); }, "the main window closed after the answer"));
        EXPECT_EQ(asked, f->box.Texts().value(0));
        EXPECT_TRUE(stayed) << "the key pressed as the question came up answered it";
        EXPECT_EQ(opened, QStringList()) << "windows the answer opened";
        EXPECT_TRUE(answered);
        EXPECT_EQ(f->box.Texts().size(), 1) << f->box.Texts().join(QStringLiteral(" / ")).toStdString();
    }
}

} // namespace
