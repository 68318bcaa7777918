// The card dialogs walked by the keyboard as their hint says ("Password + TAB Key + Password +
// Tab Key"), with real keys on the X server of the test script and its window manager: the
// commands from the menus, the key typed, Tab, the program's own file dialogs answered by typing
// a name and Enter. Each route ends with the card written or opened once, with no file dialog
// beyond the ones the route asks for, and the main window taking keys again.
#include "app_ui/appfixture.h"

#include "app/settingssnapshot.h"
#include "app/tmodulo1.h"
#include "app/ui/qtmessageboxhost.h"
#include "app/ui/mainactions.h"
#include "card/cardsession.h"
#include "card/keyfile.h"
#include "card/ui/cardactions.h"
#include "card/ui/tfrmapri.h"
#include "card/ui/tfrmsalva.h"
#include "crypto/tdcp_blockcipher.h"
#include "crypto/tlbrijndael.h"
#include "secureinput/ui/passwordtoolkit.h"
#include "secureinput/ui/taklledit.h"
#include "support/waitfor.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// The X headers define Bool, Status and None: they come after every Qt header.
#include "support/x11user.h"
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Puts Qt on the X server itself, before the application is made (the test main would pick
// the offscreen platform).
const bool kQtOnX = [] {
    if (!qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}();

// The user's keyboard and mouse: XTEST on a connection of its own. Every call only queues its
// events at the server and returns; the program takes them as its loops run.
class User {
public:
    User() : d_(XOpenDisplay(nullptr)) {}
    ~User()
    {
        if (d_)
            XCloseDisplay(d_);
    }
    bool Ok() const { return d_ != nullptr; }
    Display* Handle() const { return d_; }

    // One key, with modifier keysyms held around it.
    void Tap(KeySym key, std::initializer_list<KeySym> held = {})
    {
        for (KeySym m : held)
            Key(m, true);
        Key(key, true);
        Key(key, false);
        for (auto m = std::rbegin(held); m != std::rend(held); ++m)
            Key(*m, false);
        XFlush(d_);
    }
    // Printable text; capitals and shifted signs with Shift.
    void Type(const QString& text)
    {
        for (QChar c : text) {
            const KeySym sym = c == QLatin1Char(' ') ? XK_space : KeySym(c.unicode());
            const KeyCode code = XKeysymToKeycode(d_, sym);
            if (!code)
                continue;
            if (XkbKeycodeToKeysym(d_, code, 0, 0) != sym)
                Tap(sym, {XK_Shift_L});
            else
                Tap(sym);
        }
    }
    void Click(const QPoint& global)
    {
        XTestFakeMotionEvent(d_, -1, global.x(), global.y(), CurrentTime);
        XTestFakeButtonEvent(d_, 1, True, CurrentTime);
        XTestFakeButtonEvent(d_, 1, False, CurrentTime);
        XFlush(d_);
    }

private:
    void Key(KeySym sym, bool down) { XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, sym), down ? True : False, CurrentTime); }
    Display* d_;
};

// A route: steps that each wait for their moment (a window active, a field with the focus) and
// then act as the user does. A timer runs them, so they go on inside every modal loop the
// program opens; it also counts the file dialogs that open and sends back any beyond the ones
// the route asks for (each is a fault), and on a timeout closes whatever is open, so a stuck
// route fails instead of hanging.
class Route {
public:
    struct Step {
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    void Then(const QString& what, std::function<bool()> ready, std::function<void()> act = {})
    {
        steps_.append({what, std::move(ready), std::move(act)});
        if (steps_.size() == 1)
            pendingName_ = what.toStdString();
    }

    // Runs the route; false with the reason when it did not end within timeoutMs.
    bool Run(int expectedFileDialogs, int timeoutMs = 30000)
    {
        expected_ = expectedFileDialogs;
        clock_.start();
        QTimer poll;
        poll.setInterval(25);
        QObject::connect(&poll, &QTimer::timeout, [this, timeoutMs] { Poll(timeoutMs); });
        poll.start();
        // A program that no longer handles its events (a dialog stuck in a loop that takes
        // nothing) cannot be walked out of: the test ends there, saying where it stood.
        std::atomic<bool> over{false};
        std::thread watchdog([&over, this, timeoutMs] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs + 20000);
            while (!over && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!over) {
                const std::lock_guard<std::mutex> lock(pendingMutex_);
                std::fprintf(stderr, "The program froze at \"%s\" and takes no events any more\n", pendingName_.c_str());
                std::_Exit(1);
            }
        });
        (void)QTest::qWaitFor([this] { return finished_; }, timeoutMs + 30000);
        over = true;
        watchdog.join();
        poll.stop();
        return next_ == steps_.size() && !timedOut_;
    }

    QString Pending() const { return next_ < steps_.size() ? steps_[next_].what : QString(); }
    int FileDialogs() const { return seen_.size(); }
    QStringList faults;

private:
    void Poll(int timeoutMs)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* fd = qobject_cast<QFileDialog*>(w);
            if (!fd || !fd->isVisible() || seen_.contains(fd))
                continue;
            seen_.insert(fd);
            if (seen_.size() > expected_) {
                faults << QStringLiteral("file dialog %1 \"%2\" opened while \"%3\"")
                              .arg(seen_.size())
                              .arg(fd->windowTitle(), Pending());
                fd->reject();
            }
        }
        if (finished_)
            return;
        if (clock_.elapsed() > timeoutMs) {
            if (!timedOut_) {
                auto name = [](QWidget* w) { return w ? w->objectName() + QLatin1Char(' ') + w->windowTitle() : QStringLiteral("none"); };
                faults << QStringLiteral("timed out at \"%1\": modal %2, active %3, popup %4, focus %5")
                              .arg(Pending(), name(QApplication::activeModalWidget()), name(QApplication::activeWindow()),
                                   name(QApplication::activePopupWidget()), name(QApplication::focusWidget()));
            }
            timedOut_ = true;
            // Whatever is open goes, innermost first, so every modal loop ends.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
                return;
            }
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                return;
            }
            finished_ = true;
            return;
        }
        if (next_ < steps_.size() && steps_[next_].ready()) {
            const Step& step = steps_[next_++];
            if (step.act)
                step.act();
            const std::lock_guard<std::mutex> lock(pendingMutex_);
            pendingName_ = Pending().toStdString();
        }
        if (next_ == steps_.size())
            finished_ = true;
    }

    QList<Step> steps_;
    qsizetype next_ = 0;
    int expected_ = 0;
    QSet<QFileDialog*> seen_;
    QElapsedTimer clock_;
    bool timedOut_ = false;
    bool finished_ = false;
    std::mutex pendingMutex_;
    std::string pendingName_; // the step waited for, for the watchdog
};

// The letter after "&" in a caption.
QChar Mnemonic(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
}

// The whole program in a temporary folder with the real file dialogs, the settings the
// configuration template gives (the anti-keylogger mode on, so the dialogs come through the
// backdrop) and key rounds that last long enough for the window manager to hand the focus back
// while they run.
class CardDialogsX11 : public ::testing::Test {
protected:
    static constexpr int kSlowRounds = 400000;

    void SetUp() override
    {
        if (!kQtOnX || QGuiApplication::platformName() != QLatin1String("xcb")) {
            if (qEnvironmentVariable("NORVELLA_X11_TESTS") == QLatin1String("1"))
                FAIL() << "NORVELLA_X11_TESTS=1 but the Qt platform is " << qPrintable(QGuiApplication::platformName());
            GTEST_SKIP() << "no X display; run through scripts/test";
        }
        ASSERT_TRUE(user.Ok());
    }

    void TearDown() override { f.reset(); }

    // A fresh program, its main window active.
    void Start()
    {
        f.reset();
        saved = opened = unlocked = 0;
        f = std::make_unique<AppFixture>(QStringList{QStringLiteral("x")});
        f->app->Create();
        Main().State().Memo2.clear();
        Main().show();
        SettingsSnapshot slow = Main().Settings();
        slow.KeyRounds = rounds;
        Main().UseSettings(slow);
        QObject::connect(&Main().Session(), &CardSession::changed, [this](unsigned what) {
            if (what & CardSession::Saved)
                ++saved;
            if (what & CardSession::Opened)
                ++opened;
            if ((what & CardSession::Locked) && !Main().Session().IsLocked())
                ++unlocked;
        });
        ASSERT_TRUE(WaitFor([this] { return Main().isActiveWindow() && X11HoldsKeyboard(user.Handle(), &Main()); },
                            "the main window active and holding the X keyboard focus"));
    }

    TFrmMain& Main() { return f->Main(); }
    QString Schede(const QString& name) const { return f->Folder() + QStringLiteral("Schede/") + name; }

    // A card with one entry written at path under key; left open, or closed.
    void MakeCard(const QString& path, const QString& key, bool leaveOpen)
    {
        QDir().mkpath(f->Folder() + QStringLiteral("Schede"));
        Main().CardCmds().NuovaschedaExecute();
        AddEntry(Main(), QStringLiteral("pw-uno"));
        Main().Session().SetKeyRounds(rounds);
        const QByteArray k = key.toLatin1();
        ASSERT_TRUE(Main().Session().SaveAs(path, AsBytes(k), CardCipher::Rijndael).ok());
        if (!leaveOpen)
            Main().CardCmds().ChiudischedaExecute();
        saved = opened = unlocked = 0;
    }

    // A key file at path holding key, as the dialogs' key-file button writes it.
    void MakeKeyFile(const QString& path, const QString& key)
    {
        TLbRijndael lbrd(cmCBC, ks256);
        TDCP_rijndael rijndael1;
        KeyFile files(lbrd, rijndael1, AsBytes(f->app->Modulo1->FileSecret()));
        const QByteArray k = key.toLatin1();
        const QList<QByteArray> words(KeyFile::kDecoyWords, QByteArray("parola"));
        ASSERT_EQ(files.WriteKeyFile(path, AsBytes(k), words, words), KeyFileResult::Ok);
    }

    // The steps of a command chosen from a menu of the menu bar with Alt and the mnemonics.
    void FromMenu(Route& route, const char* menuName, ActionId command)
    {
        QMenu* menu = Main().menuBar()->findChild<QMenu*>(QString::fromLatin1(menuName));
        ASSERT_NE(menu, nullptr) << menuName;
        QAction* action = Main().Action(command);
        const QChar letter = Mnemonic(action->text());
        int same = 0;
        for (QAction* a : menu->actions())
            same += a->isVisible() && Mnemonic(a->text()) == letter ? 1 : 0;
        ASSERT_EQ(same, 1) << "the mnemonic of " << qPrintable(action->text()) << " is not unique in its menu";
        const QChar menuLetter = Mnemonic(menu->title());
        ASSERT_FALSE(menuLetter.isNull()) << qPrintable(menu->title());
        route.Then(QStringLiteral("the menu ") + menu->title(), [this] { return MainTakesKeys(); },
                   [this, menuLetter] { user.Tap(KeySym(menuLetter.unicode()), {XK_Alt_L}); });
        route.Then(action->text(), [menu] { return QApplication::activePopupWidget() == menu; },
                   [this, letter] { user.Type(QString(letter)); });
    }

    // The main window is the active one and the X server sends it the keyboard (Qt may call a
    // window active before the window manager has handed it the focus).
    bool MainTakesKeys()
    {
        return !QApplication::activeModalWidget() && !QApplication::activePopupWidget()
               && QApplication::activeWindow() == &Main() && X11HoldsKeyboard(user.Handle(), &Main());
    }

    // The dialog is the active window with the X keyboard focus, and field holds the focus.
    bool Holds(QWidget* dialog, QWidget* field)
    {
        return dialog->isVisible() && QApplication::activeWindow() == dialog && field->hasFocus()
               && X11HoldsKeyboard(user.Handle(), dialog);
    }

    // The file dialog that is the active window with the X keyboard focus, with its name field
    // focused.
    QLineEdit* FileNameField()
    {
        auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!fd || QApplication::activeWindow() != fd || !X11HoldsKeyboard(user.Handle(), fd))
            return nullptr;
        auto* name = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        return name && name->hasFocus() ? name : nullptr;
    }

    // A file dialog answered: its name field emptied, the name typed, Enter.
    void AnswerFileDialog(Route& route, const QString& name)
    {
        route.Then(QStringLiteral("the file dialog for ") + name, [this] { return FileNameField() != nullptr; },
                   [this, name] {
                       user.Tap(XK_a, {XK_Control_L});
                       user.Type(name);
                       user.Tap(XK_Return);
                   });
    }

    // The new-card dialog's route: the key, Tab, the key again, Tab; with a key file, the key
    // is first stored with the key-file button (its file dialog answered by keys).
    void SalvaRoute(Route& route, const QString& key, const QString& keyFile)
    {
        TFrmSalva* d = f->app->FrmSalva();
        route.Then(QStringLiteral("the new-card dialog"), [this, d] { return Holds(d, d->Edit1()); },
                   [this, key] {
                       user.Type(key);
                       user.Tap(XK_Tab);
                       user.Type(key);
                   });
        if (!keyFile.isEmpty()) {
            route.Then(QStringLiteral("the key-file button"),
                       [this, d, key] { return Holds(d, d->Edit3()) && d->Edit3()->PasswordLength() == key.size(); },
                       [this, d] { user.Click(d->SbSalva()->mapToGlobal(d->SbSalva()->rect().center())); });
            AnswerFileDialog(route, keyFile);
        }
        route.Then(QStringLiteral("Tab after the confirmation"),
                   [this, d, key] { return Holds(d, d->Edit3()) && d->Edit3()->PasswordLength() == key.size(); },
                   [this] { user.Tap(XK_Tab); });
    }

    // The open dialog's route: the key (or a key file read with the key-file button), Tab.
    void ApriRoute(Route& route, const QString& key, const QString& keyFile)
    {
        TFrmApri* d = f->app->FrmApri();
        if (keyFile.isEmpty()) {
            route.Then(QStringLiteral("the open dialog"), [this, d] { return Holds(d, d->Edit1()); },
                       [this, key] {
                           user.Type(key);
                           user.Tap(XK_Tab);
                       });
            return;
        }
        route.Then(QStringLiteral("the key-file button"), [this, d] { return Holds(d, d->Edit1()); },
                   [this, d] { user.Click(d->SbApri()->mapToGlobal(d->SbApri()->rect().center())); });
        AnswerFileDialog(route, keyFile);
        route.Then(QStringLiteral("Tab after the key from the file"),
                   [this, d, key] {
                       return Holds(d, d->Edit1()) && !d->Toolkit().Filling() && d->Edit1()->PasswordLength() == key.size();
                   },
                   [this] { user.Tap(XK_Tab); });
    }

    // The end of every route: no window but the main one, which takes keys (its File menu opens
    // and closes with the keyboard).
    void Ending(Route& route)
    {
        QMenu* file = Main().menuBar()->findChild<QMenu*>(QStringLiteral("File1"));
        route.Then(QStringLiteral("the main window again"), [this] { return MainTakesKeys(); },
                   [this, file] { user.Tap(KeySym(Mnemonic(file->title()).unicode()), {XK_Alt_L}); });
        route.Then(QStringLiteral("the File menu by keys"), [file] { return QApplication::activePopupWidget() == file; },
                   [this] { user.Tap(XK_Escape); });
        route.Then(QStringLiteral("the File menu closed"), [] { return !QApplication::activePopupWidget(); },
                   [this] { user.Tap(XK_Escape); });
        route.Then(QStringLiteral("the menu bar left"), [this] { return MainTakesKeys(); });
    }

    void ExpectRan(Route& route, int fileDialogs)
    {
        const bool ran = route.Run(fileDialogs);
        EXPECT_TRUE(ran) << "stuck at: " << qPrintable(route.Pending());
        EXPECT_EQ(route.faults, QStringList());
        EXPECT_EQ(route.FileDialogs(), fileDialogs);
        EXPECT_EQ(f->box.Texts(), QStringList());
    }

    // A card at path opens with key (and no other).
    bool Opens(const QString& path, const QString& key)
    {
        TModulo1& m = *f->app->Modulo1;
        CardSession other(SessionComponents{m.Rin1, m.Rinpas, m.Lbrd}, m.SessionKeySecret());
        if (!other.MakeSessionKeys())
            return false;
        other.SetKeyRounds(rounds);
        const QByteArray k = key.toLatin1();
        return other.Open(path, AsBytes(k)).ok();
    }

    User user;
    int rounds = kSlowRounds; // of the cards written and opened
    std::unique_ptr<AppFixture> f;
    int saved = 0;
    int opened = 0;
    int unlocked = 0;
};

const QString kKey = QStringLiteral("Chiave-7x");

// A new card saved from the File menu (Ctrl+A, then "Salva scheda..."), and an open card saved
// under another name: written once, under the typed key, with or without a key file stored
// on the way.
TEST_F(CardDialogsX11, ANewCardAndASaveAsAreWrittenOnceByTheHintsRoute)
{
    for (const bool withKeyFile : {false, true}) {
        for (const bool saveAs : {false, true}) {
            SCOPED_TRACE(std::string(saveAs ? "save as" : "new card") + (withKeyFile ? " with a key file" : ""));
            Start();
            const QString keyFile = withKeyFile ? QStringLiteral("chiave") : QString();
            Route route;
            if (saveAs) {
                MakeCard(Schede(QStringLiteral("prima.tlq")), QStringLiteral("vecchia-k"), true);
                FromMenu(route, "File1", ActionId::Salvaconnome);
            } else {
                route.Then(QStringLiteral("Ctrl+A"), [this] { return MainTakesKeys(); },
                           [this] { user.Tap(XK_a, {XK_Control_L}); });
                route.Then(QStringLiteral("the new card"), [this] {
                    return Main().Session().HasCard() && Main().Session().State().Lab_mod == CardMode::New;
                });
                FromMenu(route, "File1", ActionId::Salvscheda);
            }
            SalvaRoute(route, kKey, keyFile);
            AnswerFileDialog(route, QStringLiteral("banca"));
            Ending(route);
            ExpectRan(route, withKeyFile ? 2 : 1);
            EXPECT_EQ(saved, 1);
            EXPECT_EQ(Main().Session().State().Lab_path, Schede(QStringLiteral("banca.tlq")));
            EXPECT_TRUE(Opens(Schede(QStringLiteral("banca.tlq")), kKey));
            if (withKeyFile) {
                SecureBytes stored;
                TLbRijndael lbrd(cmCBC, ks256);
                TDCP_rijndael rijndael1;
                KeyFile files(lbrd, rijndael1, AsBytes(f->app->Modulo1->FileSecret()));
                EXPECT_EQ(files.ReadKeyFile(f->Folder() + QStringLiteral("chiave.srd"), stored), KeyFileResult::Ok);
                EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(stored.data()), static_cast<qsizetype>(stored.size())),
                          kKey.toLatin1());
            }
        }
    }
}

// The master key changed from the Scheda menu, then the card saved from the File menu: no file
// dialog for the change (but the key file's), one write, and the card opens with the new key
// only.
TEST_F(CardDialogsX11, AChangedMasterKeyIsWrittenOnceByTheNextSave)
{
    for (const bool withKeyFile : {false, true}) {
        SCOPED_TRACE(withKeyFile ? "with a key file" : "typed");
        Start();
        const QString path = Schede(QStringLiteral("banca.tlq"));
        MakeCard(path, QStringLiteral("vecchia-k"), true);
        Route route;
        FromMenu(route, "Scheda1", ActionId::Cambiamaster);
        SalvaRoute(route, kKey, withKeyFile ? QStringLiteral("chiave") : QString());
        route.Then(QStringLiteral("the changed key"), [this] { return MainTakesKeys() && Main().Session().IsModified(); });
        FromMenu(route, "File1", ActionId::Salvscheda);
        route.Then(QStringLiteral("the save"), [this] { return saved > 0; });
        Ending(route);
        ExpectRan(route, withKeyFile ? 1 : 0);
        EXPECT_EQ(saved, 1);
        EXPECT_TRUE(Opens(path, kKey));
        EXPECT_FALSE(Opens(path, QStringLiteral("vecchia-k")));
    }
}

// A card opened with Ctrl+B, and a locked card unlocked from the Scheda menu's lock command:
// the key typed or read from a key file, then Tab; the card is opened (or unlocked) once.
TEST_F(CardDialogsX11, ACardIsOpenedAndUnlockedOnceByTheHintsRoute)
{
    for (const bool withKeyFile : {false, true}) {
        for (const bool unlock : {false, true}) {
            SCOPED_TRACE(std::string(unlock ? "unlock" : "open") + (withKeyFile ? " with a key file" : ""));
            Start();
            const QString path = Schede(QStringLiteral("banca.tlq"));
            MakeCard(path, kKey, unlock);
            const QString keyFile = withKeyFile ? QStringLiteral("chiave.srd") : QString();
            if (withKeyFile)
                MakeKeyFile(f->Folder() + keyFile, kKey);
            Route route;
            if (unlock) {
                Main().CardCmds().BloccoscheExecute();
                ASSERT_TRUE(Main().Session().IsLocked());
                FromMenu(route, "Scheda1", ActionId::Bloccosche);
            } else {
                route.Then(QStringLiteral("Ctrl+B"), [this] { return MainTakesKeys(); },
                           [this] { user.Tap(XK_b, {XK_Control_L}); });
                AnswerFileDialog(route, QStringLiteral("banca.tlq"));
            }
            ApriRoute(route, kKey, keyFile);
            Ending(route);
            ExpectRan(route, (unlock ? 0 : 1) + (withKeyFile ? 1 : 0));
            EXPECT_EQ(unlock ? unlocked : opened, 1);
            EXPECT_FALSE(Main().Session().IsLocked());
            EXPECT_EQ(Main().Session().Card().records.size(), 1);
        }
    }
}

// A shortcut typed, or a tool-bar button clicked, while a save's key rounds run is not lost: the
// program acts on it once the save has ended (the group dialog opens over the saved card).
TEST_F(CardDialogsX11, AKeyOrClickDuringASaveActsOnceTheSaveEnds)
{
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "the Gruppo button clicked" : "Ctrl+H typed");
        Start();
        MakeCard(Schede(QStringLiteral("banca.tlq")), kKey, true);
        AddEntry(Main(), QStringLiteral("pw-due"));
        Main().Session().MarkModified();
        QWidget* button = nullptr;
        for (QToolBar* bar : Main().findChildren<QToolBar*>()) {
            if (QWidget* w = bar->widgetForAction(Main().Action(ActionId::Gruppo)); w && w->isVisible())
                button = w;
        }
        ASSERT_NE(button, nullptr);
        // Sent from the save's own wait, while its worker runs.
        bool sent = false;
        bool savedWhenSent = true;
        QTimer during;
        during.setInterval(1);
        QObject::connect(&during, &QTimer::timeout, [&] {
            if (sent || !Main().Session().Busy())
                return;
            sent = true;
            savedWhenSent = saved > 0;
            if (click)
                user.Click(button->mapToGlobal(button->rect().center()));
            else
                user.Tap(XK_h, {XK_Control_L});
        });
        during.start();
        int savedAtTheDialog = -1;
        ModalWatcher watcher([&](QWidget* modal) {
            if (modal->objectName() == QLatin1String("FrmGruppi"))
                savedAtTheDialog = saved;
        });
        QMetaObject::invokeMethod(Main().Action(ActionId::Salvscheda), &QAction::trigger, Qt::QueuedConnection);
        ASSERT_TRUE(WaitFor([&] { return saved == 1 && sent; }, "the save, with the input sent while it ran"))
            << "saved " << saved << ", sent " << sent << ", enabled " << Main().Action(ActionId::Salvscheda)->isEnabled()
            << ", modified " << Main().Session().IsModified();
        EXPECT_FALSE(savedWhenSent);
        EXPECT_TRUE(WaitFor([&] { return savedAtTheDialog >= 0 && !QApplication::activeModalWidget(); },
                            "the group dialog, opened after the save"));
        EXPECT_EQ(savedAtTheDialog, 1);
        EXPECT_EQ(watcher.count, 1);
    }
}


// The window of the program that holds the X keyboard focus now (where a key, or the window
// manager's close on Alt+F4, goes), null when none does.
QWidget* WindowWithTheKeyboard(Display* x)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->internalWinId() && X11HoldsKeyboard(x, w))
            return w;
    }
    return nullptr;
}

// The close a window manager sends to a window (its frame's close button, or Alt+F4 on the
// window that holds the keyboard).
void CloseAsTheWindowManagerDoes(Display* x, QWidget* w)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(w->winId());
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, e.xclient.window, False, NoEventMask, &e);
    XSync(x, False);
}

QString NameOf(const QWidget* w)
{
    return w ? w->objectName() : QStringLiteral("none");
}

// The open dialog keeps the keyboard while its key rounds run (about a second here). A key typed
// meanwhile goes to it once the rounds have ended, never to the main window behind; the refusal
// box that the rounds bring takes only a key pressed after it came up, and leaves the key field
// empty for the next try; the window manager's close (Alt+F4 on the window with the keyboard)
// reaches the dialog, not the main window, so the program goes on with the card opened. A
// Return pressed as the refusal is about to come up does not answer it either. The
// unlock, whose check takes no rounds, is typed ahead the same way as its refusal comes up.
TEST_F(CardDialogsX11, TheOpenDialogKeepsTheKeyboardThroughItsKeyRounds)
{
    QtMessageBoxHost realBox;
    rounds = 150000000;
    for (const bool unlock : {false, true}) {
        for (const bool closed : {false, true}) {
            // (The unlock's check is over before a close could be aimed at it.)
            if (unlock && closed)
                continue;
            SCOPED_TRACE(std::string(unlock ? "unlock" : "open")
                         + (closed ? ", the key right and Alt+F4 during the check"
                                   : ", a wrong key, then the right one, Tab and Return during the check"));
            Start();
            f->box.present = [&](MessageBoxHost::Type type, const QString&, const QString& text,
                                 MessageBoxHost::Buttons buttons) { return realBox.Show(type, text, buttons); };
            const QString path = Schede(QStringLiteral("banca.tlq"));
            MakeCard(path, kKey, unlock);
            TFrmApri* d = f->app->FrmApri();
            Route route;
            if (unlock) {
                Main().CardCmds().BloccoscheExecute();
                ASSERT_TRUE(Main().Session().IsLocked());
                FromMenu(route, "Scheda1", ActionId::Bloccosche);
            } else {
                route.Then(QStringLiteral("Ctrl+B"), [this] { return MainTakesKeys(); },
                           [this] { user.Tap(XK_b, {XK_Control_L}); });
                AnswerFileDialog(route, QStringLiteral("banca.tlq"));
            }
            // What the user does while the key is checked.
            bool sent = false;
            auto during = [this, closed, d, &sent] {
                sent = true;
                if (closed) {
                    QWidget* w = WindowWithTheKeyboard(user.Handle());
                    CloseAsTheWindowManagerDoes(user.Handle(), w ? w : d);
                } else {
                    user.Type(kKey);
                    user.Tap(XK_Tab);
                    user.Tap(XK_Return);
                }
            };
            route.Then(QStringLiteral("the open dialog"), [this, d] { return Holds(d, d->Edit1()); },
                       [this, closed] {
                           user.Type(closed ? kKey : QStringLiteral("Sbagliata-1"));
                           user.Tap(XK_Tab);
                       });
            // The unlock's check takes no time: its keys are typed as its refusal is about to
            // come up (below).
            // Where the keyboard is while the rounds run, looked at on every turn of their wait;
            // what the user does during them is done at their first turn.
            QStringList keyboardDuringRounds;
            QTimer watch;
            watch.setInterval(1);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (!Main().Session().Busy())
                    return;
                const QString at = NameOf(WindowWithTheKeyboard(user.Handle()));
                if (keyboardDuringRounds.isEmpty() || keyboardDuringRounds.constLast() != at)
                    keyboardDuringRounds << at;
                if (!sent)
                    during();
            });
            watch.start();
            route.Then(QStringLiteral("the key checked"), [&sent] { return sent; });
            int leftInTheField = -1;
            // Return pressed as the refusal is about to come up: typed ahead of it too.
            bool returnTyped = false;
            if (!closed) {
                f->box.onShow = [&, unlock](const QString&) {
                    if (unlock && !sent)
                        during();
                    user.Tap(XK_Return);
                    returnTyped = true;
                };
            }
            bool pressHandled = false;
            if (!closed) {
                route.Then(QStringLiteral("the refusal box with the keyboard, after the Return typed ahead"), [&] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!box || !Holds(box, box->focusWidget() ? box->focusWidget() : box) || !returnTyped)
                        return false;
                    // Once every event before now has been handled.
                    if (!pressHandled)
                        QMetaObject::invokeMethod(box, [&pressHandled] { pressHandled = true; }, Qt::QueuedConnection);
                    return pressHandled;
                }, [this] { user.Tap(XK_Return); });
                route.Then(QStringLiteral("the open dialog again"), [this, d] { return Holds(d, d->Edit1()); },
                           [this, d, &leftInTheField] {
                               leftInTheField = d->Edit1()->PasswordLength();
                               user.Type(kKey);
                               user.Tap(XK_Tab);
                           });
            }
            Ending(route);
            const bool ran = route.Run(unlock ? 0 : 1);
            watch.stop();
            EXPECT_TRUE(ran) << "stuck at: " << qPrintable(route.Pending()) << "; the keyboard during the rounds: "
                             << qPrintable(keyboardDuringRounds.join(QStringLiteral(", ")));
            EXPECT_EQ(route.faults, QStringList());
            EXPECT_EQ(keyboardDuringRounds, unlock ? QStringList() : QStringList{d->objectName()});
            EXPECT_EQ(f->box.Texts().size(), closed ? 0 : 1) << qPrintable(f->box.Texts().join(QStringLiteral(" / ")));
            if (!closed) {
                EXPECT_EQ(leftInTheField, 0) << "characters typed during the check left in the key field";
            }
            EXPECT_EQ(unlock ? unlocked : opened, 1);
            EXPECT_FALSE(Main().Session().IsLocked());
            EXPECT_TRUE(Main().isVisible());
        }
    }
}

} // namespace
