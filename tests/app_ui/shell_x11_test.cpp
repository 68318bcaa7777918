// The shell's windows on a real X server with its window manager (the display the test script
// starts): every window opens wholly on the screen, help opens in front of the modal window that
// asked for it and takes keys beside it, the tray's menu follows the dialogs and message boxes
// open, and the program restored brings back the modal window left iconified with it.
#include "programui.h"

#include "app/messages.h"
#include "app/ui/extraswiring.h"
#include "app/ui/options/tfrmopzioni.h"
#include "app/ui/qtmessageboxhost.h"
#include "app/ui/singleinstance.h"
#include "app/ui/tfrmhelp.h"
#include "app/ui/windowlaunchers.h"
#include "app_ui/programcopy.h"
#include "card/ui/tfrmapri.h"
#include "card/ui/tfrmsalva.h"
#include "generator/ui/tfrmgenera.h"
#include "secureinput/ui/taklledit.h"
#include "support/realmessagebox.h"
#include "support/waitfor.h"
#include "support/x11user.h"
#include "workspace/ui/tfrmpasw.h"

#include <QAbstractNativeEventFilter>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolButton>
#include <QUuid>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>

#include "support/owndisplay.h"
#include "support/x11desktop.h"
#include <xcb/xcb.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <iostream>
#include <string>

namespace {

constexpr std::uint32_t kF1 = 0xFFBE;
constexpr std::uint32_t kF7 = 0xFFC4;
constexpr std::uint32_t kReturn = 0xFF0D;
constexpr std::uint32_t kTab = 0xFF09;
constexpr std::uint32_t kControl = 0xFFE3;
constexpr std::uint32_t kShift = 0xFFE1;
constexpr std::uint32_t kL = 0x006C;
constexpr std::uint32_t kM = 0x006D;

// The program's windows as a first start leaves them, following the later starts that come over
// an instance channel of the test's own (a second start reaches them there).
struct FirstStart {
    ProgramUi f;
    const QString channel = QStringLiteral("NorvellaTest-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    SingleInstance instance{channel};

    bool Follows()
    {
        if (instance.TryBecomeFirst() != SingleInstance::Start::First)
            return false;
        f.Main().FollowLaterStarts(instance);
        return true;
    }
};

class ShellX11 : public X11UserTest {
protected:
    // The menu a right click on the tray icon opens, left open and shown; null when none opens.
    QMenu* RightClickOnTheTray(TestSystemTray& tray)
    {
        tray.Raise();
        ClickAt(tray.IconCentre(), 3);
        if (auto opened = WaitFor([] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return menu && menu->windowHandle() && menu->windowHandle()->isExposed();
            }, "a menu shown after the right click");
            !opened) {
            const QWidget* modal = QApplication::activeModalWidget();
            const QWidget* popup = QApplication::activePopupWidget();
            // The program's menus as Qt has them.
            std::string menus;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* menu = qobject_cast<QMenu*>(w); menu && (menu->isVisible() || menu == popup)) {
                    const QRect g = menu->geometry();
                    menus += " " + menu->objectName().toStdString() + (menu->windowHandle() && menu->windowHandle()->isExposed() ? " exposed" : " not exposed")
                             + " at " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x"
                             + std::to_string(g.height()) + " window " + x11scene::Hex(static_cast<Window>(menu->winId())) + ";";
                }
            }
            ADD_FAILURE() << opened.message() << " (the icon " << (tray.IconShown() ? "shown" : "not shown")
                          << ", the modal window " << (modal ? modal->objectName().toStdString() : "none")
                          << ", the popup " << (popup ? popup->objectName().toStdString() : "none") << ", menus shown:"
                          << (menus.empty() ? std::string(" none") : menus) << ")";
            return nullptr;
        }
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // The menu a right click on the tray icon opens (closed again), null when none opens.
    QMenu* MenuOfRightClick(TestSystemTray& tray)
    {
        QMenu* menu = RightClickOnTheTray(tray);
        if (menu)
            menu->close();
        return menu;
    }

    // Whether the window manager marks w's window hidden (iconified).
    bool NetHidden(const QWidget* w) const { return ListsAtom(w, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"); }
    // Whether the atom list property of w's window (as the window manager sets it) holds atom.
    bool ListsAtom(const QWidget* w, const char* property, const char* atom) const
    {
        Display* x = display->Handle();
        const Atom list = XInternAtom(x, property, False);
        const Atom wanted = XInternAtom(x, atom, False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(x, static_cast<Window>(w->winId()), list, 0, 64, False, XA_ATOM, &type, &format, &items,
                               &left, &data) == Success && data && format == 32) {
            for (unsigned long i = 0; i < items; ++i)
                found = found || reinterpret_cast<Atom*>(data)[i] == wanted;
        }
        if (data)
            XFree(data);
        return found;
    }
    // Whether w's window is on the screen as the window manager has it: its state normal, not
    // marked hidden, shown by the server.
    bool Viewable(const QWidget* w) const
    {
        XWindowAttributes a{};
        return WmState(w) == NormalState && !NetHidden(w)
               && XGetWindowAttributes(display->Handle(), static_cast<Window>(w->winId()), &a) && a.map_state == IsViewable;
    }
    // Whether anything of w is on the screen: its frame, which a window manager that animates
    // the iconify keeps there (and takes the clicks on it) until the animation is over.
    bool FrameShown(const QWidget* w) const
    {
        XWindowAttributes a{};
        return XGetWindowAttributes(display->Handle(), TopOf(w), &a) && a.map_state == IsViewable;
    }
    // A click in the middle of w's window where the X server shows it: under a busy reparenting
    // window manager Qt's idea of the window's place may lag behind.
    void ClickWhereShown(const QWidget* w)
    {
        Display* x = display->Handle();
        const auto window = static_cast<Window>(w->winId());
        XWindowAttributes a{};
        int rootX = 0, rootY = 0;
        Window child = 0;
        ASSERT_TRUE(XGetWindowAttributes(x, window, &a)
                    && XTranslateCoordinates(x, window, a.root, a.width / 2, a.height / 2, &rootX, &rootY, &child));
        ClickAt(QPoint(rootX, rootY));
    }
    // What a window manager does when the program withdraws w's window (hides it): it removes the
    // states it gave the window. The test display's manager had let the iconified window go, so
    // the test removes them in its place.
    void WithdrawnAsTheWindowManagerDoes(const QWidget* w)
    {
        ASSERT_FALSE(w->isVisible());
        Display* x = display->Handle();
        const auto window = static_cast<Window>(w->winId());
        XDeleteProperty(x, window, XInternAtom(x, "WM_STATE", False));
        XDeleteProperty(x, window, XInternAtom(x, "_NET_WM_STATE", False));
        XSync(x, False);
    }

    // The main window and the window over it iconified as a desktop's window manager does when its
    // minimise button is pressed, until the program is minimised to the tray (and, when locked is
    // asked, the card locked); then the main window withdrawn as the manager leaves it.
    void MinimiseAsTheWindowManagerDoes(TFrmMain& main, QWidget* over, bool locked)
    {
        IconifyAsTheWindowManagerDoes(&main);
        IconifyAsTheWindowManagerDoes(over);
        ASSERT_TRUE(WaitFor([&] {
            return main.Lock().Minimised() && (!locked || main.Lock().IsLocked()) && !main.isVisible() && over->isMinimized();
        }, locked ? "the program minimised to the tray, the card locked" : "the program minimised to the tray"));
        WithdrawnAsTheWindowManagerDoes(&main);
    }

    // The ways back of a program minimised to the tray: "Ripristina" in the tray's dialog menu, or
    // a second start of the real program on the instance channel, which asks it to come forward;
    // to a program whose modal window alone was iconified, also a click on the main window or on
    // the tray's icon.
    enum class WayIn { TrayMenu, SecondStart, MainWindowClick, TrayIconClick };
    void BringBack(WayIn way, TestSystemTray& tray, TFrmMain& main, const QString& channel)
    {
        if (way == WayIn::MainWindowClick) {
            ClickWhereShown(&main);
            return;
        }
        if (way == WayIn::TrayIconClick) {
            tray.Raise();
            ClickAt(tray.IconCentre());
            return;
        }
        if (way == WayIn::TrayMenu) {
            QMenu* menu = RightClickOnTheTray(tray);
            ASSERT_EQ(menu, main.PopupActionBarEx4());
            QAction* restore = main.Riduciaicona1();
            ASSERT_TRUE(restore->isVisible());
            EXPECT_EQ(restore->text(), QStringLiteral("Ripristina"));
            ClickAt(menu->mapToGlobal(menu->actionGeometry(restore).center()));
            // The item chosen, the menu goes (a later right click opens it afresh).
            EXPECT_TRUE(WaitFor([menu] { return !menu->isVisible(); }, "the tray menu closed by the click on its item"));
            return;
        }
        ProgramCopy second;
        QProcess start;
        second.Start(start, channel);
        ASSERT_TRUE(WaitFor([&] { return start.state() == QProcess::NotRunning; }, "the second start's end"));
        EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(start.exitCode(), 0);
    }

    // What the X server and Qt say of w's window, for a failure's message.
    std::string Look(const QWidget* w) const
    {
        XWindowAttributes a{};
        XGetWindowAttributes(display->Handle(), static_cast<Window>(w->winId()), &a);
        return w->objectName().toStdString() + ": WM_STATE " + std::to_string(WmState(w)) + (NetHidden(w) ? ", hidden" : "")
               + ", map state " + std::to_string(a.map_state) + (TopOf(w) == static_cast<Window>(w->winId()) ? ", no frame" : "")
               + (w->isVisible() ? ", shown" : ", not shown") + (w->isMinimized() ? ", minimised" : "")
               + (w->isActiveWindow() ? ", active" : "");
    }
    // The ICCCM state the window manager gives w's window (normal, iconic), -1 when none.
    long WmState(const QWidget* w) const { return X11WmState(display->Handle(), static_cast<Window>(w->winId())); }

    // Iconifies w's window as a desktop's window manager does when its minimise button iconifies
    // the main window and the dialogs over it (support/x11desktop.h).
    void IconifyAsTheWindowManagerDoes(const QWidget* w)
    {
        X11IconifyAsTheWindowManagerDoes(display->Handle(), static_cast<Window>(w->winId()));
    }

    // The window of the root that holds w (its frame under a reparenting window manager).
    Window TopOf(const QWidget* w) const { return X11TopOf(display->Handle(), static_cast<Window>(w->winId())); }
    // The place of w's top window in the stacking order (bottom first), -1 when not there.
    int StackingPlace(const QWidget* w) const
    {
        const Window top = TopOf(w);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(display->Handle(), DefaultRootWindow(display->Handle()), &root, &parent, &children, &count);
        int place = -1;
        for (unsigned int i = 0; i < count; ++i) {
            if (children[i] == top)
                place = static_cast<int>(i);
        }
        if (children)
            XFree(children);
        return place;
    }

    // Waits until w is shown and the window manager has taken it in and placed it.
    void Settle(QWidget* w)
    {
        ASSERT_TRUE(WaitFor([&] { return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed() && Settled(w); },
                            "the window shown where Qt has it, taken in by the window manager"));
    }

    // Where the X server shows w's top window (its frame under a reparenting window manager).
    QRect OnRoot(const QWidget* w) const
    {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display->Handle(), TopOf(w), &a))
            return {};
        return QRect(a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width);
    }

    void ExpectWhollyOnScreen(const QWidget* w) const
    {
        const QRect screen(QPoint(0, 0), w->screen()->geometry().size());
        const QRect shown = OnRoot(w);
        EXPECT_TRUE(screen.contains(shown)) << w->objectName().toStdString() << ": " << shown.x() << "," << shown.y()
                                            << " " << shown.width() << "x" << shown.height();
    }

    // Answers the unlock that the restore of a locked card opens (the open dialog, whose modal
    // loop runs within the restore) while the object lives: atTheUnlock runs as it comes, then,
    // once it has the keyboard, key and Tab are typed; with typeTheKey false it is closed
    // unanswered. A dialog left untyped after a failure is closed too.
    std::unique_ptr<ModalWatcher> AnswerTheUnlock(const QString& key, bool typeTheKey, const QWidget* over,
                                                  std::function<void()> atTheUnlock)
    {
        return std::make_unique<ModalWatcher>([this, key, typeTheKey, over, atTheUnlock](QWidget* asking) {
            auto* open = qobject_cast<TFrmApri*>(asking);
            if (!open)
                return;  // the window given back, seen by the watcher too
            bool typed = false;
            const auto closeUntyped = qScopeGuard([open, &typed] {
                if (!typed)
                    open->close();
            });
            atTheUnlock();
            ASSERT_TRUE(WaitFor([&] { return Settled(open) && open->isActiveWindow() && HoldsKeyboard(open); },
                                "the open dialog settled, active, with the X keyboard focus"))
                << Look(open) << "; " << Look(over);
            if (!typeTheKey)
                return;
            Type(key.toLatin1().constData());
            Press(kTab);
            typed = true;
        }, false);
    }

};

// A start with files opens the main window and the file-encryption window with them, both
// wholly on the screen, title bars included.
TEST_F(ShellX11, AStartWithFilesOpensEveryWindowWhollyOnTheScreen)
{
    AppFixture f({QStringLiteral("da-cifrare.txt")});
    {
        QFile file(f.Folder() + QStringLiteral("da-cifrare.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("testo");
    }
    f.app->Create();
    f.Main().State().Memo2 = QStringList{f.Folder() + QStringLiteral("da-cifrare.txt")};
    bool seen = false;
    ModalWatcher watcher([&](QWidget* modal) {
        seen = modal == f.app->FrmCifrafile.data();
        Settle(modal);
        ExpectWhollyOnScreen(modal);
        ExpectWhollyOnScreen(&f.Main());
    });
    f.Main().show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.count == 1; }, 20000));
    EXPECT_TRUE(seen);
}

// F1 in the modal file-encryption window opens its help page in front of it, and the help
// window takes typed keys while the file window stays open.
TEST_F(ShellX11, HelpOpensInFrontOfAModalWindowAndTakesKeys)
{
    ProgramUi f;
    QDir().mkpath(f.Folder() + QStringLiteral("Aiuto"));
    for (const QString& page : {QStringLiteral("cifrafile.html"), QStringLiteral("backup.html"), QStringLiteral("indice.html")})
        QFile::copy(QStringLiteral(NORVELLA_SOURCE_DIR "/data/Aiuto/") + page, f.Folder() + QStringLiteral("Aiuto/") + page);
    TFrmMain& main = f.Main();
    Settle(&main);
    ExtrasWiring& extras = f.app->Launchers().Extras();
    QString page;
    int helpPlace = -1;
    int callerPlace = -1;
    QString typed;
    ModalWatcher watcher([&](QWidget* modal) {
        Settle(modal);
        modal->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
        Press(kF1);
        ASSERT_TRUE(WaitFor([&] { return extras.HelpWindow() && extras.HelpWindow()->isVisible(); }, "the help window after F1"));
        TFrmHelp* help = extras.HelpWindow();
        Settle(help);
        page = help->CurrentPage();
        helpPlace = StackingPlace(help);
        callerPlace = StackingPlace(modal);
        help->activateWindow();
        ASSERT_TRUE(WaitFor([&] {
            help->EdCerca->setFocus();
            return help->isActiveWindow() && help->EdCerca->hasFocus();
        }, "the help window active with the keyboard in its search field"));
        Type("destinazione");
        Press(kReturn);
        // Return runs the search: the list fills once the key has come through the server.
        EXPECT_TRUE(WaitFor([&] { return help->Results->count() > 0; }, "the help search's results after Return"));
        typed = help->EdCerca->text();
        modal->close();
    }, false);
    main.Action(ActionId::Cifrafile)->trigger();
    EXPECT_EQ(watcher.count, 1);
    EXPECT_EQ(page, QStringLiteral("cifrafile.html"));
    EXPECT_GT(helpPlace, callerPlace);
    EXPECT_GE(callerPlace, 0);
    EXPECT_EQ(typed, QStringLiteral("destinazione"));
    ASSERT_NE(extras.HelpWindow(), nullptr);
    ASSERT_EQ(extras.HelpWindow()->Results->count(), 1); // the search ran on the typed word
    EXPECT_EQ(extras.HelpWindow()->Results->item(0)->text(), QStringLiteral("Backup e ripristino delle schede"));
}

// A right click on the tray icon opens the tray's menu also while a modal window blocks the rest
// of the program: the second menu (the one for dialogs) under the dialog, the first once it
// has closed.
TEST_F(ShellX11, UnderAModalWindowARightClickOnTheTrayOpensItsDialogMenu)
{
    TestSystemTray tray;
    ASSERT_TRUE(tray.Ready());
    ProgramUi f;
    TFrmMain& main = f.Main();
    Settle(&main);
    auto* icon = main.findChild<QSystemTrayIcon*>(QStringLiteral("TrayIcon1"));
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(WaitFor([&] { return tray.IconShown(); }, "the program's icon docked and shown in the tray"));
    ASSERT_EQ(MenuOfRightClick(tray), main.PopupActionBarEx2());

    QMenu* held = nullptr;
    QMenu* shown = nullptr;
    ModalWatcher watcher([&](QWidget* modal) {
        Settle(modal);
        held = icon->contextMenu();
        shown = MenuOfRightClick(tray);
        modal->close();
    }, false);
    main.Action(ActionId::Opzioni)->trigger();
    ASSERT_EQ(watcher.count, 1);
    EXPECT_EQ(held, main.PopupActionBarEx4());
    EXPECT_EQ(shown, main.PopupActionBarEx4()) << (shown ? shown->objectName().toStdString() : "no menu");
    EXPECT_EQ(icon->contextMenu(), main.PopupActionBarEx2());
    // Past the double-click time of the first click here, which Qt saw: a second right press at
    // the same spot within it is a double click, which opens no menu.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    EXPECT_EQ(MenuOfRightClick(tray), main.PopupActionBarEx2());
}

// Under a question box a right click on the tray icon opens the second menu (help and links
// only): the program's save question alone, then a box over the options window, which once
// answered leaves the second menu to the options window still open; the first menu once all
// are gone.
TEST_F(ShellX11, UnderAMessageBoxARightClickOnTheTrayOpensItsDialogMenu)
{
    TestSystemTray tray;
    ASSERT_TRUE(tray.Ready());
    ProgramUi f;
    TFrmMain& main = f.Main();
    Settle(&main);
    ASSERT_TRUE(WaitFor([&] { return tray.IconShown(); }, "the program's icon docked and shown in the tray"));
    // The program's boxes shown as real boxes; the tray is right-clicked under each before its
    // answer is clicked.
    QtMessageBoxHost real;
    QList<QMenu*> underBox;
    f.box.present = [&](MessageBoxHost::Type type, const QString&, const QString& text, MessageBoxHost::Buttons buttons) {
        PressOnNextBox(buttons == MessageBoxHost::Buttons::YesNo ? QMessageBox::No : QMessageBox::Ok, [&](QMessageBox& box) {
            Settle(&box);
            underBox << MenuOfRightClick(tray);
        });
        return real.Show(type, text, buttons);
    };
    // Right presses at the same spot within the double-click time make a double click, which
    // opens no menu.
    const auto pastDoubleClick = [] { QTest::qWait(QApplication::doubleClickInterval() + 200); };

    main.CardCmds().NuovaschedaExecute();
    AddEntry(main, QStringLiteral("segreto"));
    main.Action(ActionId::Chiudischeda)->trigger();
    ASSERT_EQ(f.box.Texts(), QStringList{QStringLiteral("Creata una nuova scheda: memorizzare?")});
    ASSERT_EQ(underBox.size(), 1);
    EXPECT_EQ(underBox.at(0), main.PopupActionBarEx4()) << (underBox.at(0) ? underBox.at(0)->objectName().toStdString() : "no menu");

    QMenu* afterBox = nullptr;
    ModalWatcher watcher([&](QWidget* modal) {
        if (!qobject_cast<TFrmOpzioni*>(modal))
            return;  // the box, answered by its own click
        Settle(modal);
        pastDoubleClick();
        f.app->Msgs().Show(Messages::Id::ChangeDone);
        pastDoubleClick();
        afterBox = MenuOfRightClick(tray);
        modal->close();
    }, false);
    main.Action(ActionId::Opzioni)->trigger();
    ASSERT_EQ(underBox.size(), 2);
    EXPECT_EQ(underBox.at(1), main.PopupActionBarEx4()) << (underBox.at(1) ? underBox.at(1)->objectName().toStdString() : "no menu");
    EXPECT_EQ(afterBox, main.PopupActionBarEx4()) << (afterBox ? afterBox->objectName().toStdString() : "no menu");
    pastDoubleClick();
    EXPECT_EQ(MenuOfRightClick(tray), main.PopupActionBarEx2());
}

// The keyboard taken from the program under a modal window (as a minimise to the tray or the
// window manager's iconify takes it), Qt learns a moment later that the program went inactive
// and closes every menu then; a right click on the tray icon in between opens the tray's menu
// all the same, and the menu stays open once the program has gone inactive. The program's thread
// is held past Qt's delay (as a loaded machine holds it) right after the click.
TEST_F(ShellX11, ATrayMenuOpenedAsTheProgramGoesInactiveStaysOpen)
{
    TestSystemTray tray;
    ASSERT_TRUE(tray.Ready());
    ProgramUi f;
    TFrmMain& main = f.Main();
    Settle(&main);
    ASSERT_TRUE(WaitFor([&] { return tray.IconShown(); }, "the program's icon docked and shown in the tray"));
    // The program's focus events as Qt takes them.
    struct FocusOuts : QAbstractNativeEventFilter {
        int seen = 0;
        bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
        {
            if (type == QByteArrayLiteral("xcb_generic_event_t")
                && (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f) == XCB_FOCUS_OUT)
                ++seen;
            return false;
        }
    } focusOuts;
    qApp->installNativeEventFilter(&focusOuts);
    const auto removeFilter = qScopeGuard([&] { qApp->removeNativeEventFilter(&focusOuts); });
    bool wentInactive = false;
    const QMetaObject::Connection inactive =
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [&](Qt::ApplicationState state) {
            wentInactive = wentInactive || state != Qt::ApplicationActive;
        });
    const auto disconnect = qScopeGuard([&] { QObject::disconnect(inactive); });
    bool stayedOpen = false;
    ModalWatcher watcher([&](QWidget* modal) {
        const auto closeAtEnd = qScopeGuard([modal] { modal->close(); });
        ASSERT_TRUE(WaitFor([&] { return Settled(modal) && modal->isActiveWindow() && HoldsKeyboard(modal); },
                            "the options window settled, active, with the X keyboard focus"));
        Display* x = display->Handle();
        const int before = focusOuts.seen;
        XSetInputFocus(x, PointerRoot, RevertToPointerRoot, CurrentTime);
        XSync(x, False);
        ASSERT_TRUE(WaitFor([&] { return focusOuts.seen > before; }, "the program's window told that the keyboard left"));
        wentInactive = false;
        tray.Raise();
        ClickAt(tray.IconCentre(), 3);
        QTest::qSleep(400);
        const ::testing::AssertionResult open = WaitFor([&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return wentInactive && menu == main.PopupActionBarEx4() && menu->windowHandle() && menu->windowHandle()->isExposed();
        }, "the tray's menu open once the program went inactive");
        EXPECT_TRUE(open);
        stayedOpen = open;
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }, false);
    main.Action(ActionId::Opzioni)->trigger();
    ASSERT_EQ(watcher.count, 1);
    EXPECT_TRUE(stayedOpen);
}

// The minimise button of a desktop's window manager iconifies the main window with the modal
// options window over it, and the program goes to the tray. Restored by the tray menu's
// "Ripristina" or by a second start of the program (the real program, started again), the options
// window is back on the screen, no longer hidden, as it was left (its page), in front with the X
// keyboard focus, and takes keys; closed, it gives the keys back to the main window.
TEST_F(ShellX11, RestoringTheProgramBringsBackTheModalWindowLeftIconified)
{
    TestSystemTray tray;
    ASSERT_TRUE(tray.Ready());
    const struct {
        const char* name;
        WayIn route;
    } routes[] = {{"the tray menu's Ripristina", WayIn::TrayMenu}, {"a second start", WayIn::SecondStart}};
    for (const auto& r : routes) {
        SCOPED_TRACE(r.name);
        FirstStart started;
        ASSERT_TRUE(started.Follows());
        ProgramUi& f = started.f;
        TFrmMain& main = f.Main();
        const QString& channel = started.channel;
        Settle(&main);
        ASSERT_TRUE(WaitFor([&] { return tray.IconShown(); }, "the program's icon docked and shown in the tray"));
        main.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return main.isActiveWindow() && HoldsKeyboard(&main); },
                            "the main window active with the X keyboard focus"));
        int pageLeft = -1;
        int pageBack = -1;
        int pageTyped = -1;
        ModalWatcher watcher([&](QWidget* modal) {
            // Closed however this ends, so that a failure does not leave the test in its loop.
            const auto closeAtEnd = qScopeGuard([modal] { modal->close(); });
            auto* options = qobject_cast<TFrmOpzioni*>(modal);
            ASSERT_NE(options, nullptr) << modal->metaObject()->className();
            ASSERT_TRUE(WaitFor([&] { return Settled(options) && options->isActiveWindow() && HoldsKeyboard(options); },
                                "the options window settled, active, with the X keyboard focus"));
            const int first = options->PageControl1()->currentIndex();
            Chord({kControl}, kTab);
            ASSERT_TRUE(WaitFor([&] { return options->PageControl1()->currentIndex() != first; }, "the next page after Ctrl+Tab"));
            pageLeft = options->PageControl1()->currentIndex();

            ASSERT_NO_FATAL_FAILURE(MinimiseAsTheWindowManagerDoes(main, options, false));
            ASSERT_NO_FATAL_FAILURE(BringBack(r.route, tray, main, channel));

            // (The test display's window manager takes the main window in again at the size of the
            // screen, which the program keeps it from reaching: only where it is, not its size,
            // is asked of it.)
            ASSERT_TRUE(WaitFor([&] { return main.isVisible() && !main.Lock().Minimised() && Viewable(&main); },
                                "the main window back on the screen"))
                << Look(&main);
            EXPECT_TRUE(WaitFor([&] { return !options->isMinimized() && Viewable(options) && Settled(options); },
                                "the options window back on the screen, no longer hidden"))
                << Look(options);
            EXPECT_TRUE(WaitFor([&] { return options->isActiveWindow() && HoldsKeyboard(options); },
                                "the options window in front with the X keyboard focus"))
                << Look(options) << "; " << Look(&main);
            pageBack = options->PageControl1()->currentIndex();
            Chord({kControl}, kTab);
            if (WaitFor([&] { return options->PageControl1()->currentIndex() != pageBack; }, "the next page after Ctrl+Tab"))
                pageTyped = options->PageControl1()->currentIndex();
        }, false);
        Chord({kShift}, kF7);
        ASSERT_TRUE(WaitFor([&] { return watcher.count == 1 && !QApplication::activeModalWidget(); },
                            "the options window opened by Shift+F7 and closed"));
        EXPECT_EQ(pageBack, pageLeft);
        EXPECT_EQ(pageTyped, pageLeft + 1);
        EXPECT_TRUE(WaitFor([&] { return main.isActiveWindow() && HoldsKeyboard(&main); },
                            "the main window with the X keyboard focus once the options window closed"));
        EXPECT_EQ(main.TrayMenu(), main.PopupActionBarEx2());
    }
}

// With the option to lock the card when the program is minimised, the restore asks for the master
// key over the options window left iconified; the key typed (and Tab, which submits), the card
// is open again and the options window is in front with the keys, as it was left.
TEST_F(ShellX11, AfterALockedRestoreTheUnlockGivesTheKeysToTheModalWindowLeftIconified)
{
    TestSystemTray tray;
    ASSERT_TRUE(tray.Ready());
    const QString key = QStringLiteral("chiave7");
    ProgramUi f;
    TFrmMain& main = f.Main();
    MakeSavedCard(f, f.CardPath(), key, {QStringLiteral("segreto-11")});
    main.RefreshCardViews();
    main.Lock().Settings().lockOnMinimise = true;
    Settle(&main);
    ASSERT_TRUE(WaitFor([&] { return tray.IconShown(); }, "the program's icon docked and shown in the tray"));
    main.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return main.isActiveWindow() && HoldsKeyboard(&main); },
                        "the main window active with the X keyboard focus"));
    bool askedForTheKey = false;
    int pageLeft = -1;
    int pageBack = -1;
    int pageTyped = -1;
    ModalWatcher watcher([&](QWidget* modal) {
        // Closed however this ends, so that a failure does not leave the test in its loop.
        const auto closeAtEnd = qScopeGuard([modal] { modal->close(); });
        auto* options = qobject_cast<TFrmOpzioni*>(modal);
        ASSERT_NE(options, nullptr) << modal->metaObject()->className();
        ASSERT_TRUE(WaitFor([&] { return Settled(options) && options->isActiveWindow() && HoldsKeyboard(options); },
                            "the options window settled, active, with the X keyboard focus"));
        const int first = options->PageControl1()->currentIndex();
        Chord({kControl}, kTab);
        ASSERT_TRUE(WaitFor([&] { return options->PageControl1()->currentIndex() != first; }, "the next page after Ctrl+Tab"));
        pageLeft = options->PageControl1()->currentIndex();

        ASSERT_NO_FATAL_FAILURE(MinimiseAsTheWindowManagerDoes(main, options, true));
        // The open dialog runs its modal loop within the restore.
        const auto unlock = AnswerTheUnlock(key, true, options, [&] { askedForTheKey = main.Lock().IsLocked(); });
        ASSERT_NO_FATAL_FAILURE(BringBack(WayIn::TrayMenu, tray, main, QString()));

        ASSERT_TRUE(WaitFor([&] { return askedForTheKey && !main.Lock().IsLocked(); }, "the card unlocked with the key typed"));
        EXPECT_TRUE(WaitFor([&] { return !options->isMinimized() && Viewable(options) && Settled(options); },
                            "the options window back on the screen, no longer hidden"))
            << Look(options);
        EXPECT_TRUE(WaitFor([&] { return options->isActiveWindow() && HoldsKeyboard(options); },
                            "the options window in front with the X keyboard focus after the unlock"))
            << Look(options) << "; " << Look(&main);
        pageBack = options->PageControl1()->currentIndex();
        Chord({kControl}, kTab);
        if (WaitFor([&] { return options->PageControl1()->currentIndex() != pageBack; }, "the next page after Ctrl+Tab"))
            pageTyped = options->PageControl1()->currentIndex();
    }, false);
    Chord({kShift}, kF7);
    ASSERT_TRUE(WaitFor([&] { return watcher.count == 1 && !QApplication::activeModalWidget(); },
                        "the options window opened by Shift+F7 and closed"));
    EXPECT_TRUE(askedForTheKey);
    EXPECT_EQ(pageBack, pageLeft);
    EXPECT_EQ(pageTyped, pageLeft + 1);
    EXPECT_TRUE(WaitFor([&] { return main.isActiveWindow() && HoldsKeyboard(&main); },
                        "the main window with the X keyboard focus once the options window closed"));
}

// With the card locked by the minimise, the program brought back by the tray's "Ripristina" or by
// a second start asks for the master key before any window left open over the card can be used,
// with the decoy backdrop on and off: the entry editor (insert and modify), the change-key window
// and the save-as window, each shown through the backdrop or straight. Until the key is typed the
// window is covered (its fields and its Ok out of sight) and takes no input; the keys typed go to
// the unlock, and the key gives the window back as it was, in front with the keys; the unlock
// cancelled leaves the card locked and the window covered.
TEST_F(ShellX11, ALockedRestoreAsksForTheKeyBeforeAnyWindowOverTheCard)
{
    TestSystemTray tray;
    ASSERT_TRUE(tray.Ready());
    const QString key = QStringLiteral("chiave7");
    const QString user = QStringLiteral("mario.rossi");
    enum class Window { Insert, Modify, ChangeKey, SaveAs };
    const struct {
        const char* name;
        Window window;
    } windows[] = {{"the editor for a new entry (Ctrl+L)", Window::Insert},
                   {"the editor of the entry (Ctrl+M)", Window::Modify},
                   {"the change-key window", Window::ChangeKey},
                   {"the save-as window", Window::SaveAs}};
    for (const bool backdrop : {true, false}) {
        for (const auto& w : windows) {
            for (const WayIn route : {WayIn::TrayMenu, WayIn::SecondStart}) {
                // Each window, with and without the backdrop, sees the key typed once and the
                // unlock cancelled once, one by each way in.
                const bool typeTheKey = (route == WayIn::TrayMenu) == backdrop;
                SCOPED_TRACE(std::string(backdrop ? "backdrop on, " : "backdrop off, ") + w.name
                             + (route == WayIn::TrayMenu ? ", the tray's Ripristina" : ", a second start")
                             + (typeTheKey ? ", the key typed" : ", the unlock cancelled"));
                FirstStart started;
                ASSERT_TRUE(started.Follows());
                ProgramUi& f = started.f;
                TFrmMain& main = f.Main();
                const QString& channel = started.channel;
                MakeSavedCard(f, f.CardPath(), key, {QStringLiteral("segreto-11")});
                main.Session().Card().records[0].SetField(EntryField::UserName, user);
                main.RefreshCardViews();
                { SettingsSnapshot changed = main.Settings(); changed.lab_akl = backdrop; main.UseSettings(changed); }
                main.Lock().Settings().lockOnMinimise = true;
                Settle(&main);
                ASSERT_TRUE(WaitFor([&] { return tray.IconShown(); }, "the program's icon docked and shown in the tray"));
                ClickNode(main, 1);
                ClickRow(main, 0);
                main.activateWindow();
                ASSERT_TRUE(WaitFor([&] { return main.isActiveWindow() && HoldsKeyboard(&main); },
                                    "the main window active with the X keyboard focus"));
                const auto entries = main.Session().Card().records.size();

                bool unlockFirst = false;
                bool coveredAtTheUnlock = false;
                bool unlocked = false;
                ModalWatcher watcher([&](QWidget* modal) {
                    // Closed however this ends, so that a failure does not leave the test in its loop.
                    const auto closeAtEnd = qScopeGuard([modal] { modal->close(); });
                    auto* editor = qobject_cast<TFrmPasw*>(modal);
                    const bool editing = w.window == Window::Insert || w.window == Window::Modify;
                    ASSERT_TRUE(editing ? editor != nullptr : qobject_cast<TFrmSalva*>(modal) != nullptr)
                        << modal->metaObject()->className();
                    ASSERT_TRUE(WaitFor([&] { return Settled(modal) && modal->isActiveWindow() && HoldsKeyboard(modal); },
                                        "the window settled, active, with the X keyboard focus"));
                    if (w.window == Window::Modify) {
                        ASSERT_EQ(editor->EdUser->text(), user);
                    }
                    // What the window shows of the card, and its Ok.
                    QWidget* field = editor ? static_cast<QWidget*>(editor->EdUser) : static_cast<TFrmSalva*>(modal)->Edit1();
                    auto* ok = modal->findChild<QPushButton*>(QStringLiteral("SbOk"));
                    ASSERT_NE(ok, nullptr);
                    // Whether w's place in the window is under the cover a locked card lays on it.
                    const auto covered = [modal](const QWidget* part) {
                        const QWidget* at = modal->childAt(part->mapTo(modal, part->rect().center()));
                        return at && at->objectName() == QLatin1String("WindowCover");
                    };
                    const auto unusable = [&] { return !modal->isEnabled() && !ok->isEnabled() && covered(field) && covered(ok); };

                    ASSERT_NO_FATAL_FAILURE(MinimiseAsTheWindowManagerDoes(main, modal, true));
                    // The open dialog runs its modal loop within the restore.
                    bool asked = false;
                    const auto unlock = AnswerTheUnlock(key, typeTheKey, modal, [&] {
                        asked = true;
                        unlockFirst = main.Lock().IsLocked();
                        coveredAtTheUnlock = unusable();
                    });
                    ASSERT_NO_FATAL_FAILURE(BringBack(route, tray, main, channel));
                    ASSERT_TRUE(WaitFor([&] { return asked && !f.app->FrmApri()->isVisible(); },
                                        "the unlock asked for and answered"))
                        << Look(modal) << "; " << Look(&main);
                    if (!typeTheKey) {
                        EXPECT_TRUE(main.Lock().IsLocked());
                        EXPECT_TRUE(unusable()) << "the window of the locked card usable once the unlock was cancelled";
                        return;
                    }
                    unlocked = !main.Lock().IsLocked();
                    ASSERT_TRUE(unlocked);
                    EXPECT_TRUE(modal->isEnabled() && ok->isEnabled() && !covered(field) && !covered(ok));
                    if (w.window == Window::Modify) {
                        EXPECT_EQ(editor->EdUser->text(), user);
                    }
                    EXPECT_TRUE(WaitFor([&] { return modal->isActiveWindow() && HoldsKeyboard(modal); },
                                        "the window in front with the X keyboard focus after the unlock"))
                        << Look(modal) << "; " << Look(&main);
                }, false);
                switch (w.window) {
                case Window::Insert:
                    Chord({kControl}, kL);
                    break;
                case Window::Modify:
                    Chord({kControl}, kM);
                    break;
                case Window::ChangeKey:
                    QMetaObject::invokeMethod(main.Action(ActionId::Cambiamaster), &QAction::trigger, Qt::QueuedConnection);
                    break;
                case Window::SaveAs:
                    QMetaObject::invokeMethod(main.Action(ActionId::Salvaconnome), &QAction::trigger, Qt::QueuedConnection);
                    break;
                }
                ASSERT_TRUE(WaitFor([&] { return watcher.count == 1 && !QApplication::activeModalWidget(); },
                                    "the window opened and closed"));
                EXPECT_TRUE(unlockFirst) << "no unlock, or the card unlocked before it";
                EXPECT_TRUE(coveredAtTheUnlock) << "the window of the locked card usable while the unlock asked for the key";
                EXPECT_EQ(unlocked, typeTheKey);
                EXPECT_EQ(main.Session().Card().records.size(), entries);
            }
        }
    }
}

// Screenshots of the whole screen for a look by eye: the tray menu with its web-site and updates
// submenus, and help over the file-encryption window (NORVELLA_SCREENSHOT names the files' stem).
TEST_F(ShellX11, ScreenshotsOnRequest)
{
    const QString stem = qEnvironmentVariable("NORVELLA_SCREENSHOT");
    if (stem.isEmpty())
        GTEST_SKIP() << "set NORVELLA_SCREENSHOT to a file-name stem to take them";
    ProgramUi f;
    TFrmMain& main = f.Main();
    QDir().mkpath(f.Folder() + QStringLiteral("Aiuto"));
    for (const QString& page : QDir(QStringLiteral(NORVELLA_SOURCE_DIR "/data/Aiuto")).entryList(QDir::Files))
        QFile::copy(QStringLiteral(NORVELLA_SOURCE_DIR "/data/Aiuto/") + page, f.Folder() + QStringLiteral("Aiuto/") + page);
    Settle(&main);
    // The screen once the window in front is shown.
    const auto shoot = [&](const char* name, QWidget* front) {
        EXPECT_TRUE(WaitFor([&] { return front->windowHandle() && front->windowHandle()->isExposed(); },
                            "the window to photograph shown"));
        main.screen()->grabWindow(0).save(stem + QLatin1String(name) + QStringLiteral(".png"));
    };
    const auto shown = [](QWidget* w) { return w->windowHandle() && w->windowHandle()->isExposed(); };
    QMenu* tray = main.PopupActionBarEx2();
    tray->popup(QPoint(700, 200));
    ASSERT_TRUE(WaitFor([&] { return shown(tray); }, "the tray menu shown"));
    auto* site = tray->findChild<QMenu*>(QStringLiteral("PopNorvellasitoweb1"));
    tray->setActiveAction(site->menuAction());
    site->popup(tray->geometry().topRight() + QPoint(0, tray->actionGeometry(site->menuAction()).top()));
    ASSERT_TRUE(WaitFor([&] { return shown(site); }, "the web-site submenu shown"));
    auto* updates = site->findChild<QMenu*>(QStringLiteral("Aggiornamenti1"));
    site->setActiveAction(updates->menuAction());
    updates->popup(site->geometry().topRight() + QPoint(0, site->actionGeometry(updates->menuAction()).top()));
    shoot("-tray", updates);
    updates->close();
    site->close();
    tray->close();

    ModalWatcher watcher([&](QWidget* modal) {
        Settle(modal);
        Press(kF1);
        ExtrasWiring& extras = f.app->Launchers().Extras();
        if (WaitFor([&] { return extras.HelpWindow() && extras.HelpWindow()->isVisible(); }, "the help window after F1")) {
            Settle(extras.HelpWindow());
            shoot("-help", extras.HelpWindow());
        }
        modal->close();
    }, false);
    main.Action(ActionId::Cifrafile)->trigger();
}

} // namespace

// Under openbox, which offers to minimise the program's question boxes: a question the program
// waits on (the close of a changed card asks whether to keep it), minimised by itself, comes
// back in front with the X keyboard focus when the user goes to the program: a click on the main
// window, a click on the tray's icon, the tray menu's "Ripristina" (offered while the question
// is iconified, gone once it is back), or a second start. The key of its No then answers it.
// Run on a display of its own by the next test.
TEST_F(ShellX11, UnderOpenboxAQuestionMinimisedComesBackWhenTheUserGoesToTheProgram)
{
    if (qEnvironmentVariable("NORVELLA_UNDER_OPENBOX") != QLatin1String("1"))
        GTEST_SKIP() << "run under openbox by ShellUnderOpenbox.AQuestionMinimisedComesBackWhenTheUserGoesToTheProgram";
    TestSystemTray tray;
    ASSERT_TRUE(tray.Ready());
    const struct {
        const char* name;
        WayIn route;
    } routes[] = {{"a click on the main window", WayIn::MainWindowClick},
                  {"a click on the tray's icon", WayIn::TrayIconClick},
                  {"the tray menu's Ripristina", WayIn::TrayMenu},
                  {"a second start", WayIn::SecondStart}};
    for (const auto& r : routes) {
        SCOPED_TRACE(r.name);
        FirstStart started;
        ASSERT_TRUE(started.Follows());
        ProgramUi& f = started.f;
        TFrmMain& main = f.Main();
        // On the screen as the window manager has it (a busy openbox may leave Qt's idea of the
        // window's place behind; the clicks go where the server shows it).
        ASSERT_TRUE(WaitFor([&] { return main.isVisible() && main.windowHandle() && main.windowHandle()->isExposed() && Viewable(&main); },
                            "the main window shown, taken in by the window manager"));
        ASSERT_TRUE(WaitFor([&] { return tray.IconShown(); }, "the program's icon docked and shown in the tray"));
        main.CardCmds().NuovaschedaExecute();
        AddEntry(main, QStringLiteral("segreto"));

        QtMessageBoxHost real;
        MessageBoxHost::Answer answer = MessageBoxHost::Answer::Ok;
        QMenu* menuBack = nullptr;
        bool restoreLeft = true;
        f.box.present = [&](MessageBoxHost::Type type, const QString&, const QString& text, MessageBoxHost::Buttons buttons) {
            PressOnNextBox(QMessageBox::NoButton, [&](QMessageBox& box) {
                // Answered however this ends, so that a failure does not leave the test in its loop.
                const auto answerAtEnd = qScopeGuard([&box] {
                    if (box.isVisible())
                        box.button(QMessageBox::No)->click();
                });
                ASSERT_TRUE(WaitFor([&] { return Settled(&box) && box.isActiveWindow() && HoldsKeyboard(&box); },
                                    "the question settled, active, with the X keyboard focus"));
                Display* x = display->Handle();
                const auto window = static_cast<Window>(box.winId());
                // What openbox's minimise button does: the window asks to be iconified.
                ASSERT_TRUE(ListsAtom(&box, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MINIMIZE"));
                // A busy openbox was seen to let the request go unheeded, the window left normal:
                // it is asked again, as a user clicks the button again, until it is carried out.
                QElapsedTimer asked;
                const auto askToIconify = [&] {
                    XIconifyWindow(x, window, DefaultScreen(x));
                    XSync(x, False);
                    asked.start();
                };
                askToIconify();
                // Gone from the screen as the user sees it: openbox animates the iconify, and a
                // click where the question's frame still is goes to that frame, which takes it.
                ASSERT_TRUE(WaitFor([&] {
                    if (box.isMinimized() && WmState(&box) == IconicState && !FrameShown(&box))
                        return true;
                    if (WmState(&box) == NormalState && asked.elapsed() > 2000)
                        askToIconify();
                    return false;
                }, "the question iconified"))
                    << Look(&box);
                ASSERT_TRUE(Viewable(&main) && !main.Lock().Minimised()) << Look(&main);

                ASSERT_NO_FATAL_FAILURE(BringBack(r.route, tray, main, started.channel));
                EXPECT_TRUE(WaitFor([&] { return !box.isMinimized() && Viewable(&box) && Settled(&box); },
                                    "the question back on the screen"))
                    << Look(&box) << "; " << Look(&main);
                EXPECT_TRUE(WaitFor([&] { return box.isActiveWindow() && HoldsKeyboard(&box); },
                                    "the question in front with the X keyboard focus"))
                    << Look(&box) << "; " << Look(&main);
                if (r.route == WayIn::TrayMenu) {
                    QTest::qWait(QApplication::doubleClickInterval() + 200);  // no double click on the icon
                    menuBack = MenuOfRightClick(tray);
                    restoreLeft = main.Riduciaicona1()->isVisible();
                }
                Press(XK_n);
                EXPECT_TRUE(WaitFor([&] { return !box.isVisible(); }, "the question answered by the key of its No"));
            }, false);
            answer = real.Show(type, text, buttons);
            return answer;
        };
        main.Action(ActionId::Chiudischeda)->trigger();
        EXPECT_EQ(f.box.Texts(), QStringList{QStringLiteral("Creata una nuova scheda: memorizzare?")});
        EXPECT_EQ(answer, MessageBoxHost::Answer::No);
        if (r.route == WayIn::TrayMenu) {
            EXPECT_EQ(menuBack, main.PopupActionBarEx4());
            EXPECT_FALSE(restoreLeft) << "the tray's Ripristina left in the menu once the question is back";
        }
        f.box.present = nullptr;
    }
}

// Runs the test named (Suite.Name) in a copy of this program on an X server of its own with openbox.
static void RunUnderOpenbox(const char* test)
{
    NORVELLA_REQUIRE_QT_ON_X11();
    for (const char* program : {"Xvfb", "openbox"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            GTEST_SKIP() << program << " is not installed (scripts/setup-deps installs it)";
    }
    OwnDisplay display;
    ASSERT_TRUE(display.Start(QStringLiteral("openbox"), {})) << display.Why().toStdString();
    QProcess inner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.Name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("NORVELLA_X11_TESTS"), QStringLiteral("1"));
    env.insert(QStringLiteral("NORVELLA_UNDER_OPENBOX"), QStringLiteral("1"));
    inner.setProcessEnvironment(env);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + QLatin1String(test)});
    ASSERT_TRUE(inner.waitForStarted(OwnDisplay::kUpMs));
    const bool ended = inner.waitForFinished(8 * 60 * 1000);
    if (!ended)
        StopProcess(inner);
    const QString output = QString::fromLocal8Bit(inner.readAll());
    EXPECT_TRUE(ended && inner.exitStatus() == QProcess::NormalExit && inner.exitCode() == 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
}

// The test above, in a copy of this program on an X server of its own with openbox.
TEST(ShellUnderOpenbox, AQuestionMinimisedComesBackWhenTheUserGoesToTheProgram)
{
    RunUnderOpenbox("ShellX11.UnderOpenboxAQuestionMinimisedComesBackWhenTheUserGoesToTheProgram");
}

// ---------------------------------------------------------------- ways into a locked card

namespace {

constexpr std::uint32_t kAlt = 0xFFE9;
constexpr std::uint32_t kF4 = 0xFFC1;

// The card locked by the inactivity timer under windows left open over it, and every way a user
// goes back to the program from there.
class ShellLockedX11 : public ShellX11 {
protected:
    // The ways in to a program left on the screen with its card locked under a modal window.
    enum class Way { CoveredWindowClick, MainWindowClick, SecondStart, TrayMenu };
    static const char* NameOf(Way way)
    {
        switch (way) {
        case Way::CoveredWindowClick: return "a click on the covered window";
        case Way::MainWindowClick: return "a click on the main window";
        case Way::SecondStart: return "a second start";
        case Way::TrayMenu: return "the tray menu's Ripristina";
        }
        return "";
    }
    // How the unlock that a way in brings is answered.
    enum class Answer { Key, Chiudi, AltF4 };

    // A click on the main window where no other window of the program covers it.
    void ClickOnMainBeside(TFrmMain& main, const QList<const QWidget*>& over)
    {
        const QRect shown = OnRoot(&main);
        for (const QPoint at : {QPoint(shown.left() + 40, shown.bottom() - 40), QPoint(shown.right() - 40, shown.bottom() - 40),
                                QPoint(shown.left() + 40, shown.top() + 80), QPoint(shown.right() - 40, shown.top() + 80)}) {
            if (std::none_of(over.begin(), over.end(), [&](const QWidget* w) { return OnRoot(w).contains(at); })) {
                ClickAt(at);
                return;
            }
        }
        ADD_FAILURE() << "no place of the main window is left uncovered: " << Look(&main);
    }

    void GoIn(Way way, TestSystemTray& tray, TFrmMain& main, const QString& channel, QWidget* covered)
    {
        switch (way) {
        case Way::CoveredWindowClick:
            ClickWhereShown(covered);
            return;
        case Way::MainWindowClick:
            ClickOnMainBeside(main, {covered});
            return;
        case Way::SecondStart:
            BringBack(WayIn::SecondStart, tray, main, channel);
            return;
        case Way::TrayMenu:
            // No double click on the icon with the right click before.
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            BringBack(WayIn::TrayMenu, tray, main, channel);
            return;
        }
    }

    // What the program stands at, for a failure's message.
    std::string Seen(TFrmMain& main, QWidget* editor, ProgramUi& f)
    {
        const QWidget* modal = QApplication::activeModalWidget();
        return std::string(main.Lock().IsLocked() ? "the card locked" : "the card open")
               + (main.Lock().Covers(editor) ? ", the editor covered" : ", the editor not covered")
               + ", the modal window " + (modal ? modal->metaObject()->className() : "none")
               + (f.app->FrmApri()->isVisible() ? ", the unlock shown" : "") + ", dialogs open "
               + std::to_string(main.OpenDialogs()) + ", inactivity " + (main.Lock().State().inactivityRunning ? "counting " : "stopped ")
               + main.Lock().State().LblMin.toStdString() + ":" + main.Lock().State().Lbsc.toStdString() + "; " + Look(editor)
               + "; " + Look(&main);
    }
};

// Open a card, Ctrl+L, an identifier and a password typed, the generator opened from the editor
// and closed: the inactivity timer runs again and locks the card under the editor, which is
// covered. Then each way in (a click on the editor, a click on the main window, a second start,
// the tray menu, whose dialog menu offers "Ripristina") asks for the master key, with the decoy
// backdrop on and off, also after an unlock given up by its Chiudi or by Alt+F4; the key typed,
// the editor is back in front with the keys, holding what was typed.
TEST_F(ShellLockedX11, EveryWayInAsksForTheKeyOfACardLockedUnderTheEntryEditor)
{
    TestSystemTray tray;
    ASSERT_TRUE(tray.Ready());
    const QString key = QStringLiteral("chiave7");
    const struct {
        Way way;
        std::vector<Answer> before;  // unlocks given up before the key
    } cases[] = {
        {Way::CoveredWindowClick, {}},
        {Way::MainWindowClick, {}},
        {Way::SecondStart, {}},
        {Way::TrayMenu, {}},
        {Way::CoveredWindowClick, {Answer::Chiudi}},
        {Way::MainWindowClick, {Answer::AltF4}},
        {Way::SecondStart, {Answer::AltF4, Answer::Chiudi}},
        {Way::TrayMenu, {Answer::Chiudi}},
    };
    for (const bool backdrop : {false, true}) {
        for (const auto& c : cases) {
            std::string name = std::string(backdrop ? "backdrop on, " : "backdrop off, ") + NameOf(c.way);
            for (const Answer a : c.before)
                name += a == Answer::Chiudi ? ", after an unlock closed by Chiudi" : ", after an unlock closed by Alt+F4";
            SCOPED_TRACE(name);
            FirstStart started;
            ASSERT_TRUE(started.Follows());
            ProgramUi& f = started.f;
            TFrmMain& main = f.Main();
            MakeSavedCard(f, f.CardPath(), key, {QStringLiteral("segreto-11")});
            main.RefreshCardViews();
            { SettingsSnapshot changed = main.Settings(); changed.lab_akl = backdrop; main.UseSettings(changed); }
            // The lock after a minute of inactivity: the test's timer ticks a second at each look.
            main.Lock().Settings().inactivityAction = InactivityAction::LockCard;
            main.Lock().Settings().inactivityMinutes = QStringLiteral("01");
            auto* inactivity = static_cast<ManualTimer*>(main.Timer(1));
            Settle(&main);
            ASSERT_TRUE(WaitFor([&] { return tray.IconShown(); }, "the program's icon docked and shown in the tray"));
            ClickNode(main, 1);
            ClickRow(main, 0);
            main.activateWindow();
            ASSERT_TRUE(WaitFor([&] { return main.isActiveWindow() && HoldsKeyboard(&main); },
                                "the main window active with the X keyboard focus"));

            // The generator closed as soon as it is up.
            ModalWatcher generator([&](QWidget* modal) {
                if (auto* g = qobject_cast<TFrmGenera*>(modal)) {
                    EXPECT_TRUE(WaitFor([&] { return Settled(g) && g->isActiveWindow(); }, "the generator settled and active"));
                    ClickAt(g->SbClose->mapToGlobal(g->SbClose->rect().center()));
                }
            }, false);
            // Each unlock given up, then answered with the key.
            std::size_t unlocks = 0;
            bool lockedAtEveryUnlock = true;
            bool coveredAtEveryUnlock = true;
            QWidget* editorSeen = nullptr;
            ModalWatcher unlock([&](QWidget* modal) {
                auto* open = qobject_cast<TFrmApri*>(modal);
                if (!open)
                    return;
                const std::size_t n = unlocks++;
                lockedAtEveryUnlock = lockedAtEveryUnlock && main.Lock().IsLocked();
                coveredAtEveryUnlock = coveredAtEveryUnlock && editorSeen && main.Lock().Covers(editorSeen);
                bool answered = false;
                const auto closeUnanswered = qScopeGuard([open, &answered] {
                    if (!answered)
                        open->close();
                });
                ASSERT_TRUE(WaitFor([&] { return Settled(open) && open->isActiveWindow() && HoldsKeyboard(open); },
                                    "the unlock settled, active, with the X keyboard focus"))
                    << Look(open) << "; " << Look(&main);
                if (n < c.before.size()) {
                    if (c.before[n] == Answer::Chiudi)
                        ClickAt(open->SbClose()->mapToGlobal(open->SbClose()->rect().center()));
                    else
                        Chord({kAlt}, kF4);
                    answered = WaitFor([&] { return !open->isVisible(); }, "the unlock closed unanswered");
                    return;
                }
                Type(key.toLatin1().constData());
                Press(kTab);
                answered = true;
            }, false);

            const QString ident = QStringLiteral("Posta");
            const QString password = QStringLiteral("Prova-42");
            QString identBack, passwordTyped, passwordBack;
            bool lockedUnderTheEditor = false;
            bool backInFront = false;
            ModalWatcher editorWatch([&](QWidget* modal) {
                // Closed however this ends, so that a failure does not leave the test in its loop.
                const auto closeAtEnd = qScopeGuard([modal] { modal->close(); });
                auto* editor = qobject_cast<TFrmPasw*>(modal);
                ASSERT_NE(editor, nullptr) << modal->metaObject()->className();
                editorSeen = editor;
                ASSERT_TRUE(WaitFor([&] { return Settled(editor) && editor->isActiveWindow() && HoldsKeyboard(editor); },
                                    "the editor settled, active, with the X keyboard focus"));
                ClickAt(editor->EdIdent->mapToGlobal(editor->EdIdent->rect().center()));
                ASSERT_TRUE(WaitFor([&] { return editor->EdIdent->hasFocus(); }, "the identifier field with the keys"));
                Type(ident.toLatin1().constData());
                ASSERT_TRUE(WaitFor([&] { return editor->EdIdent->text() == ident; }, "the identifier typed"))
                    << editor->EdIdent->text().toStdString();
                ClickAt(editor->Edit1->mapToGlobal(editor->Edit1->rect().center()));
                ASSERT_TRUE(WaitFor([&] { return editor->Edit1->hasFocus(); }, "the password field with the keys"));
                Type(password.toLatin1().constData());
                ASSERT_TRUE(WaitFor([&] { return editor->Edit1->text().size() == password.size(); }, "the password typed"))
                    << editor->Edit1->text().size();
                passwordTyped = editor->Edit1->text();
                ClickAt(editor->Sbvorl->mapToGlobal(editor->Sbvorl->rect().center()));
                ASSERT_TRUE(WaitFor([&] { return generator.count == 1 && QApplication::activeModalWidget() == editor; },
                                    "the generator opened and closed"));
                lockedUnderTheEditor = WaitFor([&] {
                    inactivity->Tick();
                    return main.Lock().IsLocked() && main.Lock().Covers(editor);
                },
                                               "the card locked by the inactivity timer, the editor covered");
                ASSERT_TRUE(lockedUnderTheEditor) << Seen(main, editor, f);

                // Each unlock given up comes by the tray, then the way in asked for.
                for (std::size_t i = 0; i < c.before.size(); ++i) {
                    ASSERT_NO_FATAL_FAILURE(GoIn(Way::TrayMenu, tray, main, started.channel, editor));
                    ASSERT_TRUE(WaitFor([&] { return unlocks == i + 1 && !f.app->FrmApri()->isVisible(); },
                                        "the unlock asked for and given up"))
                        << Seen(main, editor, f);
                    ASSERT_TRUE(main.Lock().IsLocked() && main.Lock().Covers(editor) && !editor->isEnabled())
                        << Seen(main, editor, f);
                }
                ASSERT_NO_FATAL_FAILURE(GoIn(c.way, tray, main, started.channel, editor));
                ASSERT_TRUE(WaitFor([&] { return unlocks == c.before.size() + 1 && !main.Lock().IsLocked(); },
                                    "the unlock asked for, the card unlocked with the key"))
                    << Seen(main, editor, f);
                backInFront = WaitFor([&] {
                    return !main.Lock().Covers(editor) && editor->isEnabled() && editor->isActiveWindow() && HoldsKeyboard(editor);
                }, "the editor given back, in front with the X keyboard focus");
                EXPECT_TRUE(backInFront) << Seen(main, editor, f);
                identBack = editor->EdIdent->text();
                passwordBack = editor->Edit1->text();
            }, false);
            Chord({kControl}, kL);
            ASSERT_TRUE(WaitFor([&] { return editorWatch.count == 1 && !QApplication::activeModalWidget(); },
                                "the editor opened and closed"));
            EXPECT_TRUE(lockedUnderTheEditor);
            EXPECT_EQ(unlocks, c.before.size() + 1);
            EXPECT_TRUE(lockedAtEveryUnlock) << "an unlock asked for on a card not locked";
            EXPECT_TRUE(coveredAtEveryUnlock) << "the editor usable while the unlock asked for the key";
            EXPECT_TRUE(backInFront);
            EXPECT_EQ(identBack, ident);
            EXPECT_EQ(passwordBack, passwordTyped);
        }
    }
}

// Under openbox: a changed card, Alt+F4, and the question "Scheda modificata: memorizzare?"
// minimised by openbox's button, and the main window minimised too (where openbox leaves it on the
// screen, the test minimises it): the program goes to the tray and the card locks under the
// question. "Ripristina" in the tray's menu or a second
// start asks for the master key first, and the unlock window names the question waiting behind
// it; after the key the question is back in front with the keys, and the key of its No answers
// it. Run on a display of its own by the next test.
TEST_F(ShellLockedX11, UnderOpenboxAQuestionMinimisedOverALockedCardComesBackAfterTheKey)
{
    if (qEnvironmentVariable("NORVELLA_UNDER_OPENBOX") != QLatin1String("1"))
        GTEST_SKIP() << "run under openbox by ShellUnderOpenbox.AQuestionMinimisedOverALockedCardComesBackAfterTheKey";
    TestSystemTray tray;
    ASSERT_TRUE(tray.Ready());
    const QString key = QStringLiteral("chiave7");
    const QString question = QStringLiteral("Scheda modificata: memorizzare?");
    for (const Way way : {Way::TrayMenu, Way::SecondStart}) {
        SCOPED_TRACE(NameOf(way));
        FirstStart started;
        ASSERT_TRUE(started.Follows());
        ProgramUi& f = started.f;
        TFrmMain& main = f.Main();
        MakeSavedCard(f, f.CardPath(), key, {QStringLiteral("uno")});
        AddEntry(main, QStringLiteral("due"));
        main.Session().MarkModified();
        main.RefreshCardViews();
        f.TakeMessages();
        main.Lock().Settings().lockOnMinimise = true;
        ASSERT_TRUE(WaitFor([&] { return main.isVisible() && main.windowHandle() && main.windowHandle()->isExposed() && Viewable(&main); },
                            "the main window shown, taken in by the window manager"));
        ASSERT_TRUE(WaitFor([&] { return tray.IconShown(); }, "the program's icon docked and shown in the tray"));
        main.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return main.isActiveWindow() && HoldsKeyboard(&main); },
                            "the main window active with the X keyboard focus"));

        int unlocks = 0;
        QString waitingShown;
        bool lockedAtTheUnlock = false;
        ModalWatcher unlock([&](QWidget* modal) {
            auto* open = qobject_cast<TFrmApri*>(modal);
            if (!open)
                return;
            ++unlocks;
            lockedAtTheUnlock = main.Lock().IsLocked();
            waitingShown = open->LabWaiting()->isVisible() ? open->LabWaiting()->text() : QString();
            bool typed = false;
            const auto closeUntyped = qScopeGuard([open, &typed] {
                if (!typed)
                    open->close();
            });
            ASSERT_TRUE(WaitFor([&] { return Settled(open) && open->isActiveWindow() && HoldsKeyboard(open); },
                                "the unlock settled, active, with the X keyboard focus"))
                << Look(open) << "; " << Look(&main);
            Type(key.toLatin1().constData());
            Press(kTab);
            typed = true;
        }, false);

        QtMessageBoxHost real;
        MessageBoxHost::Answer answer = MessageBoxHost::Answer::Ok;
        bool backInFront = false;
        f.box.present = [&](MessageBoxHost::Type type, const QString&, const QString& text, MessageBoxHost::Buttons buttons) {
            PressOnNextBox(QMessageBox::NoButton, [&](QMessageBox& box) {
                // Answered however this ends, so that a failure does not leave the test in its loop.
                const auto answerAtEnd = qScopeGuard([&box] {
                    if (box.isVisible())
                        box.done(QMessageBox::Cancel);
                });
                ASSERT_TRUE(WaitFor([&] { return Settled(&box) && box.isActiveWindow() && HoldsKeyboard(&box); },
                                    "the question settled, active, with the X keyboard focus"));
                Display* x = display->Handle();
                const auto window = static_cast<Window>(box.winId());
                QElapsedTimer asked;
                const auto askToIconify = [&] {
                    XIconifyWindow(x, window, DefaultScreen(x));
                    XSync(x, False);
                    asked.start();
                };
                askToIconify();
                ASSERT_TRUE(WaitFor([&] {
                    if (box.isMinimized() && WmState(&box) == IconicState && !FrameShown(&box))
                        return true;
                    if (WmState(&box) == NormalState && asked.elapsed() > 2000)
                        askToIconify();
                    return false;
                }, "the question iconified"))
                    << Look(&box);
                // Where openbox leaves the main window on the screen, it is minimised too, as the
                // user's desktop did with the question: the program goes to the tray.
                if (!main.Lock().Minimised())
                    IconifyAsTheWindowManagerDoes(&main);
                ASSERT_TRUE(WaitFor([&] { return main.Lock().Minimised() && main.Lock().IsLocked() && !main.isVisible(); },
                                    "the program in the tray, the card locked"))
                    << Look(&box) << "; " << Look(&main) << (main.Lock().Minimised() ? "; minimised" : "; not minimised")
                    << (main.Lock().IsLocked() ? ", locked" : ", not locked");

                ASSERT_NO_FATAL_FAILURE(GoIn(way, tray, main, started.channel, &box));
                ASSERT_TRUE(WaitFor([&] { return unlocks == 1 && !main.Lock().IsLocked(); },
                                    "the unlock asked for, the card unlocked with the key"))
                    << unlocks << " unlocks; " << Look(&box) << "; " << Look(&main);
                backInFront = WaitFor([&] {
                    return !box.isMinimized() && Viewable(&box) && Settled(&box) && box.isActiveWindow() && HoldsKeyboard(&box);
                }, "the question back on the screen, in front with the X keyboard focus");
                EXPECT_TRUE(backInFront) << Look(&box) << "; " << Look(&main);
                Press(XK_n);
                EXPECT_TRUE(WaitFor([&] { return !box.isVisible(); }, "the question answered by the key of its No"));
            }, false);
            answer = real.Show(type, text, buttons);
            return answer;
        };
        Chord({kAlt}, kF4);
        ASSERT_TRUE(WaitFor([&] { return !f.box.Texts().isEmpty() && !QApplication::activeModalWidget(); },
                            "the question asked and answered"));
        f.box.present = nullptr;
        EXPECT_EQ(f.box.Texts(), QStringList{question});
        EXPECT_EQ(unlocks, 1);
        EXPECT_TRUE(lockedAtTheUnlock);
        EXPECT_TRUE(waitingShown.contains(question)) << "the unlock window said: " << waitingShown.toStdString();
        EXPECT_TRUE(backInFront);
        EXPECT_EQ(answer, MessageBoxHost::Answer::No);
        EXPECT_TRUE(WaitFor([&] { return !main.isVisible(); }, "the main window closed after No"));
    }
}

} // namespace

// The test above, in a copy of this program on an X server of its own with openbox.
TEST(ShellUnderOpenbox, AQuestionMinimisedOverALockedCardComesBackAfterTheKey)
{
    RunUnderOpenbox("ShellLockedX11.UnderOpenboxAQuestionMinimisedOverALockedCardComesBackAfterTheKey");
}
