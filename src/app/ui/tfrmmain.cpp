#include "app/ui/tfrmmain.h"
#include "app/shellservices.h"

#include "app/eventsounds.h"
#include "services/keyinjector.h"
#include "foundation/atomicfile.h"
#include "app/languagerowmap.h"
#include "app/languagetable.h"
#include "app/mainsettings.h"
#include "app/mainstatus.h"
#include "app/messageboxhost.h"
#include "app/commandpictures.h"
#include "app/messages.h"
#include "app/dataresources.h"
#include "app/imagelist.h"
#include "app/italiandatenames.h"
#include "app/tmodulo1.h"
#include "app/bulletin.h"
#include "app/weblinks.h"
#include "app/ui/findingwiring.h"
#include "app/ui/grayoverlay.h"
#include "app/ui/lazyicon.h"
#include "app/ui/mainactions.h"
#include "app/ui/mainlayout.h"
#include "app/ui/options/listlooks.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/panelcharts.h"
#include "app/ui/qttranslation.h"
#include "app/ui/singleinstance.h"
#include "app/ui/tfrmglass.h"
#include "app/ui/tfrmintro.h"
#include "app/ui/tfrmlanguage.h"
#include "app/ui/autotypelauncher.h"
#include "app/ui/traymenulog.h"
#include "app/ui/windowlaunchers.h"
#include "common/ui/heldwindows.h"
#include "common/ui/inputhold.h"
#include "common/ui/screenfit.h"
#include "platform/desktopsiteopener.h"
#include "platform/x11activewindow.h"
#include "platform/x11clicks.h"
#include "platform/x11inputlog.h"
#include "app/clipboardguard.h"
#include "workspace/recordsummary.h"
#include "workspace/ui/cardworkspace.h"
#include "workspace/ui/grouptreeview.h"
#include "workspace/ui/qtclipboardaccess.h"
#include "workspace/ui/recordgridmodel.h"
#include "workspace/ui/recordgridview.h"
#include "services/countdowntimer.h"
#include "workspace/ui/tfrmpasw.h"
#include "workspace/ui/workspaceservices.h"
#include "foundation/clock.h"
#include "foundation/fixedtexts.h"
#include "app/ui/cardlock.h"
#include "card/entrynames.h"
#include "card/ui/cardactions.h"
#include "card/ui/recentcardsmenu.h"
#include "card/ui/tfrmapri.h"
#include "card/ui/tfrmsalva.h"
#include "card/cardsession.h"
#include "card/sessionkeys.h"
#include "card/ui/cardservices.h"

#include <QAction>
#include <QApplication>
#include <QScopeGuard>
#include <QMouseEvent>
#include <QClipboard>
#include <QCursor>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMultiHash>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTime>
#include <QToolBar>
#include <QToolButton>

namespace {

// The summary row's fixed pictures (ImageList1).
constexpr int kSummaryImage6 = 96;
constexpr int kSummaryImage7 = 62;
constexpr int kSummaryImage10 = 100;
constexpr int kSummaryImage14 = 95;
constexpr int kSummaryImage15 = 48;
constexpr int kSummaryImage17 = 23;
constexpr int kSummaryImage18 = 71;

}  // namespace

TFrmMain::TFrmMain(NorvellaApp& app, const QString& programFolder, const QStringList& parameters)
    : m_app(app),
      m_programFolder(QDir::fromNativeSeparators(programFolder).endsWith(QLatin1Char('/'))
                          ? QDir::fromNativeSeparators(programFolder)
                          : QDir::fromNativeSeparators(programFolder) + QLatin1Char('/')),
      m_config(m_programFolder)
{
    DataResources::Init();
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setMinimumSize(500, 500);
    resize(972, 646 + 21 + 77 + 21);

    m_actions = std::make_unique<MainActions>(this);
    m_actions->BuildMenuBar(menuBar());
    menuBar()->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    m_layout = std::make_unique<MainLayout>(this, *m_actions);
    m_grayForm1 = new GrayOverlay(this, QColor(20, 20, 30, 110), QStringLiteral("GrayForm1"));
    m_grayForm2 = new GrayOverlay(this, QColor(112, 66, 20, 90), QStringLiteral("GrayForm2"));

    // The five one-second timers: inactivity, clipboard countdown, re-encryption, session clock
    // and the card panel's chart.
    const std::function<void()> ticks[] = {
        [this] { m_lock->InactivityTick(); }, [this] { m_workspace->Clipboard().Tick(); }, [this] { ReencryptionTick(); },
        [this] { SessionTick(); }, [this] { ChartTick(); }};
    for (int i = 0; i < 5; ++i)
        m_timers[i] = m_app.makeTimer(ticks[i]);
    CreateSession();
    CreateWorkspace();
    FillCardServices();

    SetPictures();
    BuildTray();
    CreateLock();
    BuildCardPopups();
    Wire();
    WireWorkspace();
    for (const MainActions::ActionSpec& entry : MainActions::Catalogue()) {
        QAction* action = m_actions->Get(QString::fromLatin1(entry.name));
        if (entry.captionRow >= 0)
            action->setText(m_app.Lingua(entry.captionRow));
        if (entry.hintRow >= 0)
            action->setToolTip(m_app.Lingua(entry.hintRow));
    }
    ApplyLanguage();

    // Disabled until the start-up is complete (the splash, or the show handler with parameters).
    menuBar()->setEnabled(false);
    m_layout->ToolBar1->setEnabled(false);
    m_layout->ToolBar2->setEnabled(false);
    m_layout->Panel1->setEnabled(false);
    for (QAction* a : m_popupNormal->actions())
        a->setEnabled(false);

    // Creation handler.
    WriteFolderIcon();
    // Without them no card can be opened or saved: said at once.
    if (!m_session->MakeSessionKeys())
        m_app.Msgs().MsgCannotPerform();
    if (parameters.isEmpty()) {
        TFrmIntro::Hooks splashHooks;
        splashHooks.playStartSound = [this] {
            m_app.Sounds().PlaySongOpenPrg();
        };
        splashHooks.onHide = [this] { StartClocks(); };
        splashHooks.onClose = [this] {
            m_splash = nullptr;
            EnableStartupControls();
        };
        m_splash = new TFrmIntro(std::move(splashHooks), nullptr);
        m_splash->setWindowIcon(windowIcon());
        m_splash->ShowOnTop();
    }
    m_state.Memo2 = parameters;
    m_helpFile = QCoreApplication::applicationFilePath() + QStringLiteral(".hlp");
}

TFrmMain::~TFrmMain()
{
    // The workspace's windows go while everything they report to is still here.
    m_workspace.reset();
    // Destruction handler: four of the five timers stop; the key material goes.
    for (int i = 0; i < 4; ++i)
        m_timers[i]->Stop();
    m_lock->State().inactivityRunning = false;
    m_state.Timer3 = false;
    // The key material goes with the session (the master passphrase and the session
    // passphrase are wiped where they lie).
    m_session.reset();
    m_grayForm1->Ungray();
    m_grayForm2->Ungray();
    if (m_splash)
        delete m_splash.data();
}

QAction* TFrmMain::Action(ActionId id) const
{
    return m_actions->Get(id);
}

CountdownTimer* TFrmMain::Timer(int n)
{
    return (n >= 1 && n <= 5) ? m_timers[n - 1].get() : nullptr;
}

void TFrmMain::SetPictures()
{
    // Pictures of the commands, from the program's own icon set (loaded when first painted).
    QHash<QString, QIcon> loaded; // an icon that serves twice is read once
    auto icon = [&loaded](const QString& name) {
        const QString path = ImageList::Path(24, name.toLatin1().constData());
        auto it = loaded.constFind(path);
        if (it == loaded.cend())
            it = loaded.insert(path, LazyIcon(path));
        return *it;
    };
    for (const CommandPictures::Picture& p : CommandPictures::Commands())
        Action(p.command)->setIcon(icon(QString::fromLatin1(p.icon)));
    for (QToolBar* bar : {m_layout->ToolBar1, m_layout->ToolBar2})
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    const QStringList options = CommandPictures::OptionButtons();
    for (int i = 0; i < 10; ++i)
        m_layout->optionButtons[i]->setIcon(icon(options[i]));
    const QStringList expiry = CommandPictures::ExpiryButtons();
    for (int i = 0; i < 4; ++i)
        m_layout->expiryButtons[i]->setIcon(LazyIcon(ImageList::Path(16, expiry[i].toLatin1().constData())));
    for (QToolButton* b : m_layout->linkButtons)
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);

    const TModulo1& modulo = *m_app.Modulo1;
    setWindowIcon(LazyIcon(modulo.ImageList3.IconFile(TModulo1::kTrayUsable)));
    m_layout->img_port->setPixmap(icon(QStringLiteral("application-x-executable")).pixmap(24, 24));
    m_layout->Imglock->setPixmap(LazyIcon(modulo.ImageList1.IconFile(TModulo1::kIconLock)).pixmap(16, 16));
}

void TFrmMain::BuildTray()
{
    m_popupNormal = new QMenu(this);
    m_popupNormal->setObjectName(QStringLiteral("PopupActionBarEx2"));
    m_ripristina1 = m_popupNormal->addAction(QString());
    m_ripristina1->setObjectName(QStringLiteral("Ripristina1"));
    m_popupNormal->addAction(Action(ActionId::Helponline));
    AddTrayWebMenus(m_popupNormal, 1);
    m_popupNormal->addSeparator();
    for (ActionId n : {ActionId::Linguaggio, ActionId::Vorlex, ActionId::Cifrafile, ActionId::Autocompo, ActionId::Backup, ActionId::Opzioni})
        m_popupNormal->addAction(Action(n));
    QMenu* view = m_popupNormal->addMenu(QString());
    view->setObjectName(QStringLiteral("PopVisualizza1"));
    for (ActionId n : {ActionId::Rigadistato, ActionId::Pannellonorvella, ActionId::Rigadiriepilogo, ActionId::Barrapulsanti, ActionId::Pannelloscheda,
                          ActionId::Grigliapas})
        view->addAction(Action(n));

    m_popupDialog = new QMenu(this);
    m_popupDialog->setObjectName(QStringLiteral("PopupActionBarEx4"));
    m_riduciaicona1 = m_popupDialog->addAction(QString());
    m_riduciaicona1->setObjectName(QStringLiteral("Riduciaicona1"));
    m_popupDialog->addSeparator()->setObjectName(QStringLiteral("N42"));
    m_popupDialog->addAction(Action(ActionId::Helponline));
    AddTrayWebMenus(m_popupDialog, 2);
    m_riduciaicona1->setVisible(false);

    m_trayMenu = m_popupNormal;
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(this);
        m_tray->setObjectName(QStringLiteral("TrayIcon1"));
        m_tray->setToolTip(QStringLiteral("Norvella Freeware 4.0 professional"));
        m_tray->setContextMenu(m_trayMenu);
        m_tray->setIcon(windowIcon());
        m_tray->show();
    }
    m_clicksUnderModal = std::make_unique<X11Clicks>(
        [this](quintptr window, unsigned button, bool press) { return ClickUnderModal(window, button, press); });
    qApp->installNativeEventFilter(m_clicksUnderModal.get());
    for (QMenu* menu : {m_popupNormal, m_popupDialog})
        TrayMenuLog::Watch(menu);
    m_state.TrayIcon1.Hint = QStringLiteral("Norvella Freeware 4.0 professional");
}

void TFrmMain::AddTrayWebMenus(QMenu* tray, int n)
{
    // The web site with its updates submenu (the tray's way to the update program) and the
    // partner's pages, as in the help menu; the items are the main window's commands.
    auto submenu = [this](QMenu* parent, const QString& name, int row, std::initializer_list<ActionId> items) {
        QMenu* menu = parent->addMenu(m_app.Lingua(row));
        menu->setObjectName(name);
        for (ActionId id : items)
            menu->addAction(Action(id));
        return menu;
    };
    QMenu* site = submenu(tray, QStringLiteral("PopNorvellasitoweb%1").arg(n), 181,
                          {ActionId::Homenorv, ActionId::Notizieinrilievo, ActionId::Chisiamo, ActionId::Ilforum,
                           ActionId::Newscomunicati});
    submenu(site, QStringLiteral("Aggiornamenti%1").arg(n), 76,
            {ActionId::Paginaggiorna, ActionId::Paginadown, ActionId::Norvupdator});
    submenu(tray, QStringLiteral("PopIstituto%1").arg(n), 182, {ActionId::Istituto1, ActionId::Istituto2});
}

void TFrmMain::CreateLock()
{
    CardLock::Host host;
    host.window = this;
    host.inactivityTimer = m_timers[0].get();
    host.busy = [this] { return Busy(); };
    host.deleting = [this] { return m_workspace->State().Lab_del; };
    host.showCard = [this] { m_workspace->CardOpened(); };
    host.hideCard = [this] { m_workspace->CardClosed(); };
    host.startCardPanel = [this] {
        m_timers[4]->Start();
        m_state.Timer5 = true;
        m_layout->ShowActivityChart(true);
    };
    host.setRecentMenuVisible = [this](bool visible) { SetRecentMenuVisible(visible); };
    host.setViewTrayMenuVisible = [this](bool visible) { SetViewTrayMenuVisible(visible); };
    host.hasTray = [this] { return m_tray != nullptr; };
    host.setTrayIcon = [this](int index) { SetTrayIcon(index); };
    host.setTrayHint = [this](const QString& hint) { SetTrayHint(hint); };
    // Restored with a dialog still open, the tray keeps the dialog menu.
    host.useTrayMenu = [this](bool dialogMenu) {
        SetTrayMenu(m_openDialogs.DialogMenuAfterRestore(dialogMenu) ? m_popupDialog : m_popupNormal);
    };
    host.restoreItem = m_ripristina1;
    host.minimiseItem = m_riduciaicona1;
    host.minimiseSeparator = m_popupDialog->findChild<QAction*>(QStringLiteral("N42"));
    host.dialogs = &m_openDialogs;
    host.askingForKey = [this] {
        return m_routing.Lab_virtual == CardDialogRoute::Open || m_app.FrmApri()->isVisible();
    };
    m_lock = std::make_unique<CardLock>(*m_cardServices, *m_cardActions, std::move(host));
}

bool TFrmMain::ClickUnderModal(quintptr window, unsigned button, bool press)
{
    if (press && ClickOnLockedProgram(window))
        return false;
    if (!QApplication::activeModalWidget())
        return false;
    constexpr unsigned kRightButton = 3;
    if (button == kRightButton && TrayRightClickUnderModal(window, press))
        return true;
    // The user went to the program (its main window, the tray icon, a window under the modal
    // one) while the modal window it waits on is iconified: that window comes back, in front.
    // Handled once the click has been seen through (Qt drops it).
    if (press && QWidget::find(static_cast<WId>(window)) && HeldWindows::ModalIconified(this)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_lock->Minimised() && HeldWindows::ModalIconified(this))
                    HeldWindows::BringBack(this);
            },
            Qt::QueuedConnection);
    }
    return false;
}

bool TFrmMain::ClickOnLockedProgram(quintptr window)
{
    // A window the lock covers takes no clicks, and a modal window keeps those on the main
    // window from it: there a click on a locked card asks for the master key, once it has been
    // seen through (Qt drops it).
    const QWidget* clicked = QWidget::find(static_cast<WId>(window));
    if (!clicked || !m_lock->LockedCard())
        return false;
    clicked = clicked->window();
    const bool covered = m_lock->Covers(clicked);
    if (!covered && clicked != this)
        return false;
    const auto way = covered ? DialogCount::WayIn::CoveredWindowClick : DialogCount::WayIn::MainWindowClick;
    QMetaObject::invokeMethod(
        this,
        [this, way] {
            if (!m_lock->Minimised() && HeldWindows::ModalIconified(this))
                HeldWindows::BringBack(this);
            m_lock->WayIn(way);
        },
        Qt::QueuedConnection);
    return true;
}

bool TFrmMain::TrayRightClickUnderModal(quintptr window, bool press)
{
    if (!m_tray || !QApplication::activeModalWidget())
        return false;
    // The icon docked in the desktop's tray is a top-level window Qt keeps for it; a modal window
    // blocks it like every other, so Qt would drop this click.
    const QWidget* icon = QWidget::find(static_cast<WId>(window));
    if (!icon || !icon->isWindow() || qstrcmp(icon->metaObject()->className(), "QSystemTrayIconSys") != 0)
        return false;
    // The press opens the menu once (the server may report it for more than one device); every
    // right press and release on the icon stays here, so none reaches the open menu and closes it.
    const QWidget* popup = QApplication::activePopupWidget();
    if (X11InputLog::On()) {
        const QString what = popup ? QStringLiteral("the popup %1 already open").arg(popup->objectName())
                             : press ? QStringLiteral("opens the menu %1").arg(m_trayMenu->objectName())
                                     : QStringLiteral("no popup open");
        X11InputLog::Note(QStringLiteral("tray icon right %1 under the modal window %2: %3")
                              .arg(press ? QStringLiteral("press") : QStringLiteral("release"),
                                   QApplication::activeModalWidget()->objectName(), what));
    }
    if (press && !popup)
        OpenTrayMenu(QCursor::pos());
    return true;
}

void TFrmMain::OpenTrayMenu(const QPoint& at)
{
    // Qt closes every menu when the program goes inactive, and learns of that a moment after the
    // keyboard left the program's windows (the minimise to the tray, a modal window iconified):
    // a menu opened in between would be closed at once by that late news. While the keyboard is
    // on none of the program's windows and Qt still has the program active, the menu waits for
    // the program to go inactive first (at most a second).
    if (QGuiApplication::applicationState() != Qt::ApplicationActive || X11KeyboardOnProgram()) {
        m_trayMenu->popup(at);
        return;
    }
    X11InputLog::Note(QStringLiteral("the tray menu waits for the program to go inactive"));
    auto* waiting = new QObject(this);
    const auto open = [this, at, waiting] {
        if (waiting->property("opened").toBool())
            return;
        waiting->setProperty("opened", true);
        waiting->deleteLater();
        if (!QApplication::activePopupWidget() && QApplication::activeModalWidget())
            m_trayMenu->popup(at);
    };
    connect(qApp, &QGuiApplication::applicationStateChanged, waiting, [open](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            open();
    });
    QTimer::singleShot(1000, waiting, open);
}

void TFrmMain::SetTrayMenu(QMenu* menu)
{
    m_trayMenu = menu;
    m_state.TrayIcon1.DialogMenu = (menu == m_popupDialog);
    if (m_tray)
        m_tray->setContextMenu(menu);
}

void TFrmMain::Wire()
{
    // Any command run through the action manager plays the menu sound and counts as activity;
    // connected first, so it happens before the command itself.
    for (QAction* action : m_actions->All()) {
        connect(action, &QAction::triggered, this, [this] {
            m_app.Sounds().PlaySongMenuPrg();
            m_lock->ResetInactivity();
        });
    }
    auto on = [this](ActionId name, void (TFrmMain::*handler)()) {
        connect(Action(name), &QAction::triggered, this, handler);
    };
    auto card = [this](ActionId name, void (CardActions::*handler)()) {
        connect(Action(name), &QAction::triggered, this, [this, handler] { (m_cardActions.get()->*handler)(); });
    };
    card(ActionId::Nuovascheda, &CardActions::NuovaschedaExecute);
    card(ActionId::Aprischeda, &CardActions::AprischedaExecute);
    card(ActionId::Chiudischeda, &CardActions::ChiudischedaExecute);
    card(ActionId::Salvscheda, &CardActions::SalvschedaExecute);
    card(ActionId::Salvaconnome, &CardActions::SalvaconnomeExecute);
    card(ActionId::Bloccosche, &CardActions::BloccoscheExecute);
    const QStringList recent = MainActions::RecentNames();
    for (int j = 0; j < recent.size(); ++j) {
        connect(m_actions->Get(recent[j]), &QAction::triggered, this, [this, j] { m_recent->ChooseRecent(j); });
    }
    on(ActionId::Rigadistato, &TFrmMain::RigadistatoExecute);
    on(ActionId::Pannellonorvella, &TFrmMain::PannellonorvellaExecute);
    on(ActionId::Rigadiriepilogo, &TFrmMain::RigadiriepilogoExecute);
    on(ActionId::Barrapulsanti, &TFrmMain::BarrapulsantiExecute);
    on(ActionId::Pannelloscheda, &TFrmMain::PannelloschedaExecute);
    on(ActionId::Grigliapas, &TFrmMain::GrigliapasExecute);
    connect(Action(ActionId::FileExit1), &QAction::triggered, this, &QWidget::close);

    for (QToolButton* button : m_layout->optionButtons)
        button->installEventFilter(this);
    for (QToolButton* button : m_layout->expiryButtons)
        button->installEventFilter(this);
    // The bulletin's link buttons run the web-link commands.
    const ActionId links[] = {ActionId::Homenorv, ActionId::Notizieinrilievo, ActionId::Ilforum, ActionId::Paginaggiorna, ActionId::Paginadown,
                           ActionId::Norvupdator, ActionId::Newscomunicati};
    for (int i = 0; i < 7; ++i)
        m_layout->linkButtons[i]->setDefaultAction(Action(links[i]));
    // The tip memo never keeps the focus: it goes on to the bulletin box.
    m_layout->stip->installEventFilter(this);
    m_layout->Lv_pas->viewport()->installEventFilter(this);
    // Mouse movement over the covers, the tool bars and the panels counts as activity.
    for (QWidget* w : std::initializer_list<QWidget*>{m_layout->Pan1, m_layout->Pan2, m_layout->Pan3, m_layout->ToolBar1,
                                                     m_layout->ToolBar2, m_layout->Panel1, m_layout->Panscheda,
                                                     m_layout->Sb1, m_layout->Memo4}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    m_layout->Tw2->viewport()->installEventFilter(this);
    for (QLabel* label : {m_layout->Lab_datalfa, m_layout->Dt1, m_layout->Lab_ins, m_layout->Lab_scad}) {
        label->setMouseTracking(true);
        label->installEventFilter(this);
    }

    connect(m_ripristina1, &QAction::triggered, this, [this] { m_lock->Ripristina1Click(); });
    connect(m_riduciaicona1, &QAction::triggered, this, [this] { m_lock->Ripristina1Click(); });
    for (QMenu* menu : {m_popupNormal, m_popupDialog})
        connect(menu, &QMenu::aboutToShow, this, [this] {
            // A window may have been iconified since the menu was chosen.
            ShowTrayRestoreItem();
            m_lock->PopupActionBarEx2Popup();
        });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationInactive && m_shown)
            m_lock->ApplicationEvents1Deactivate();
    });
}

// ---------------------------------------------------------------- the card workspace

void TFrmMain::CreateShell(SiteOpener& sites)
{
    m_shell = std::make_unique<ShellServices>(m_config, m_app.Language(), m_app.Msgs(), m_app.Box(), m_app.Sounds(),
                                              *m_clipboard, sites, m_programFolder);
    ShellServices& s = *m_shell;
    s.settings = &m_settings;
    s.icons = &m_app.Modulo1->ImageList1;
    s.largeIcons = &m_app.Modulo1->ImageList3;
    s.clock = &Time();
    s.fileSecret = &m_app.Modulo1->FileSecret();
    s.findKeyInjector = [this](ShellServices& shell) {
        shell.keyInjector = m_app.keyInjector ? m_app.keyInjector() : nullptr;
        shell.keyInjectorProblem = NorvellaApp::InjectorProblem(shell.keyInjector);
    };
    s.makeTimer = m_app.makeTimer;
    s.chooseFile = [this](QWidget* parent, const FileRequest& request) {
        return m_app.chooseFile ? m_app.chooseFile(parent, request) : QString();
    };
    s.antiKeylogger = [this] { return m_settings.lab_akl; };
    s.onDialogShown = [this] { OnDialogShown(); };
    s.onDialogClosed = [this] { OnDialogClosed(); };
    s.dimMainWindow = [this](bool on) {
        if (on)
            m_grayForm1->Gray();
        else if (!m_routing.GrayForm1) // the backdrop's own dimming stays while it is up
            m_grayForm1->Ungray();
    };
    s.reloadSettings = [this] { LoadSettings(); };
}

void TFrmMain::CreateWorkspace()
{
    m_desktopSites = std::make_unique<DesktopSiteOpener>();
    m_clipboard = std::make_unique<QtClipboardAccess>();
    SiteOpener& sites = m_app.siteOpener ? *m_app.siteOpener : *m_desktopSites;
    CreateShell(sites);
    m_services = std::make_unique<WorkspaceServices>(*m_shell, *m_session, m_app.Modulo1->ImageList1, m_settings);
    WorkspaceServices& services = *m_services;
    services.cardShown = [this] { return !m_state.Pan1; };
    services.showModal = [this](QDialog* dialog) { ShowWorkspaceDialog(dialog); };
    services.removeSearchGroup = [this] {
        if (m_app.hooks.removeSearchGroup)
            m_app.hooks.removeSearchGroup();
    };
    services.refreshStatus = [this] { RefreshStatus(); };
    services.safetyFlags = [this] {
        SafetyPanel::Flags f;
        f.antiKeylogger = m_settings.Graf1;
        f.antiBruteForce = m_settings.Graf2;
        f.antiBruteForceIcon = m_settings.ImgAbfa;
        f.umbrixPermitted = m_settings.Graf3;
        return f;
    };
    // The countdown runs on Timer2; the workspace's guard counts its ticks.
    m_workspace = std::make_unique<CardWorkspace>(services, *m_clipboard, m_timers[1].get(), this);
    m_shell->clipboardGuard = &m_workspace->Clipboard();
    m_layout->AttachCardViews(m_workspace->Tw2(), m_workspace->Lv_pas());
    m_actions->PutShortcutsFirst(this);
}

void TFrmMain::ShowWorkspaceDialog(QDialog* dialog)
{
    const bool editor = qobject_cast<TFrmPasw*>(dialog) != nullptr;
    if (editor && m_settings.lab_akl) {
        // The backdrop dims the window and shows the entry editor.
        m_app.Launchers().ShowThroughBackdrop(CardDialogRoute::EntryEditor);
    } else {
        dialog->exec();
    }
    if (editor) {
        m_routing.Lab_virtual = CardDialogRoute::None;
        m_grayForm1->Ungray();
        m_routing.GrayForm1 = false;
    }
}

void TFrmMain::BuildCardPopups()
{
    // A menu's commands in order; kSeparator between groups.
    constexpr int kSeparator = -1;
    struct Item {
        Item(ActionId a) : id(static_cast<int>(a)) {}
        Item(int separator) : id(separator) {}
        int id;
    };
    auto put = [this](QMenu* menu, std::initializer_list<Item> items) {
        for (const Item& item : items) {
            if (item.id == kSeparator)
                menu->addSeparator();
            else
                menu->addAction(Action(static_cast<ActionId>(item.id)));
        }
    };
    auto sub = [](QMenu* parent, const char* name) {
        QMenu* menu = parent->addMenu(QString());
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    m_popupTree = new QMenu(this);
    m_popupTree->setObjectName(QStringLiteral("PopupActionBarEx1"));
    put(m_popupTree, {ActionId::Gruppo, ActionId::Sottogruppo, ActionId::Modifica, ActionId::Cancella, kSeparator, ActionId::Inseriscipas, kSeparator, ActionId::Salvscheda});
    QMenu* print = sub(m_popupTree, "PopStampascheda1");
    put(print, {ActionId::Inchiaro, ActionId::Protetto});
    put(sub(print, "Gruppo1"), {ActionId::Gruppochiaro, ActionId::Gruppoprotetto});
    put(m_popupTree, {kSeparator, ActionId::Trovapas, kSeparator, ActionId::Riepilog, ActionId::Parametri, ActionId::Cambiamaster, ActionId::Crealfa, ActionId::Sicarc, kSeparator,
                      ActionId::Bloccosche, ActionId::Vedicifratura, kSeparator, ActionId::FileExit1});

    m_popupGrid = new QMenu(this);
    m_popupGrid->setObjectName(QStringLiteral("PopupActionBarEx3"));
    put(m_popupGrid, {ActionId::Analipas, kSeparator, ActionId::Modipasw, ActionId::Cancellapas, kSeparator});
    put(sub(m_popupGrid, "PopDecodificapassword1"), {ActionId::Paswsel, ActionId::Tuttepas});
    put(m_popupGrid, {ActionId::Nascondi, kSeparator, ActionId::Clipbo, ActionId::Userclipbo, kSeparator, ActionId::Vediclipbo, ActionId::Pulclipbo, kSeparator, ActionId::Apriweb,
                      ActionId::Apriwebautologin, kSeparator});
    put(sub(m_popupGrid, "PopScadenzepassword1"), {ActionId::Attive, ActionId::Inscadenza, ActionId::Scadute, ActionId::passwneutre});
    put(m_popupGrid, {kSeparator, ActionId::Visualizzatutte});

    m_workspace->SetTreePopup(m_popupTree);
    m_workspace->SetGridPopup(m_popupGrid);
}

void TFrmMain::WireWorkspace()
{
    CardWorkspace* ws = m_workspace.get();
    const std::pair<ActionId, void (CardWorkspace::*)()> commands[] = {
        {ActionId::Gruppo, &CardWorkspace::GruppoExecute},
        {ActionId::Sottogruppo, &CardWorkspace::SottogruppoExecute},
        {ActionId::Modifica, &CardWorkspace::ModificaExecute},
        {ActionId::Cancella, &CardWorkspace::CancellaExecute},
        {ActionId::Inseriscipas, &CardWorkspace::InseriscipasExecute},
        {ActionId::Modipasw, &CardWorkspace::ModipaswExecute},
        {ActionId::Cancellapas, &CardWorkspace::CancellapasExecute},
        {ActionId::Paswsel, &CardWorkspace::PaswselExecute},
        {ActionId::Tuttepas, &CardWorkspace::TuttepasExecute},
        {ActionId::Nascondi, &CardWorkspace::NascondiExecute},
        {ActionId::Trovapas, &CardWorkspace::TrovapasExecute},
        {ActionId::Apriweb, &CardWorkspace::ApriwebExecute},
        {ActionId::Riepilog, &CardWorkspace::RiepilogExecute},
        {ActionId::Clipbo, &CardWorkspace::ClipboExecute},
        {ActionId::Userclipbo, &CardWorkspace::UserclipboExecute},
        {ActionId::Vediclipbo, &CardWorkspace::VediclipboExecute},
        {ActionId::Pulclipbo, &CardWorkspace::PulclipboExecute},
        {ActionId::Visualizzatutte, &CardWorkspace::VisualizzatutteExecute},
    };
    for (const auto& [name, handler] : commands)
        connect(Action(name), &QAction::triggered, ws, handler);
    connect(ws, &CardWorkspace::enablingChanged, this, &TFrmMain::ApplyEnabling);
    connect(ws, &CardWorkspace::summaryChanged, this, &TFrmMain::ShowSummary);
    connect(this, &TFrmMain::CardOpened, ws, &CardWorkspace::CardOpened);
    connect(this, &TFrmMain::CardClosed, ws, &CardWorkspace::CardClosed);
    m_app.hooks.removeSearchGroup = [ws] { ws->RemoveSearchGroup(); };
    FindingWiring::Host finding;
    finding.window = this;
    finding.workspace = ws;
    finding.state = &m_state;
    finding.actions = m_actions.get();
    finding.layout = m_layout.get();
    finding.module = m_app.Modulo1.get();
    finding.syncCovers = [this] { SyncCovers(); };
    finding.alphabetDaysChosen = [this](int days) { SetAlphabetExpiry(days); };
    m_finding = std::make_unique<FindingWiring>(*m_services, *m_clipboard, std::move(finding));
    // Every control of the summary row, the program panel and the card panel (the counters and
    // charts the finding wiring added too) reports the mouse moving over it: a control without
    // tracking of its own would keep the move from its panel.
    for (QWidget* panel : {m_layout->Sb1, m_layout->Panel1, m_layout->Panscheda}) {
        for (QWidget* w : panel->findChildren<QWidget*>()) {
            w->setMouseTracking(true);
            w->installEventFilter(this);
        }
    }
}

void TFrmMain::ApplyEnabling()
{
    const ActionEnabling& enabling = m_workspace->Enabling();
    for (const ActionEnabling::Member& member : ActionEnabling::Members()) {
        QAction* action = m_actions->Get(QString::fromLatin1(member.name));
        if (!action)
            qFatal("The workspace enables %s, which is no command", member.name);
        action->setEnabled(enabling.*member.flag);
    }
}

void TFrmMain::ShowSummary()
{
    const SummaryRow& row = m_workspace->Summary();
    const std::pair<QLabel*, const QString*> texts[] = {
        {m_layout->Lab_nodi, &row.Lab_nodi},   {m_layout->Lab_pass, &row.Lab_pass},
        {m_layout->Lab_group, &row.Lab_group}, {m_layout->Lab_valut, &row.Lab_valut},
        {m_layout->Lab_dizionari, &row.Lab_dizionari}, {m_layout->Lab_acqui, &row.Lab_acqui},
        {m_layout->Lab_ins, &row.Lab_ins},     {m_layout->Lab_scad, &row.Lab_scad},
        {m_layout->Lab_desc, &row.Lab_desc},   {m_layout->Lab_clipbo, &row.Lab_clipbo}};
    for (const auto& [label, text] : texts)
        label->setText(*text);
    const ImageList& images = m_app.Modulo1->ImageList1;
    // The row is shown again at every change of the grid's selection, the tree and the search:
    // its pictures are read once, and a label keeps the picture it already shows.
    auto put = [](QLabel* label, const QPixmap& picture) {
        if (label->pixmap().cacheKey() != picture.cacheKey())
            label->setPixmap(picture);
    };
    auto take = [](QLabel* label) {
        if (!label->pixmap().isNull())
            label->clear();
    };
    auto show = [&](QLabel* label, int index, bool visible) {
        if (visible && index >= 0)
            put(label, SummaryPicture(images.IconFile(index)));
        else
            take(label);
    };
    show(m_layout->Image8, row.Image8, row.iconsVisible);
    show(m_layout->Image13, row.Image13, row.iconsVisible);
    show(m_layout->Image16, row.Image16, row.iconsVisible);
    // The fixed pictures: the counts' pair while the tree has groups, the others with the row's icons.
    show(m_layout->Image6, kSummaryImage6, m_state.Image6);
    show(m_layout->Image7, kSummaryImage7, m_state.Image7);
    const std::pair<QLabel*, int> fixed[] = {{m_layout->Image10, kSummaryImage10}, {m_layout->Image14, kSummaryImage14},
                                             {m_layout->Image15, kSummaryImage15}, {m_layout->Image17, kSummaryImage17},
                                             {m_layout->Image18, kSummaryImage18}};
    for (const auto& [label, index] : fixed)
        show(label, index, row.iconsVisible);
    // The clipboard icons while a copied value is counted down.
    const bool clip = m_workspace->Clipboard().IconsShown();
    if (clip) {
        put(m_layout->Image19, SummaryPicture(m_app.Modulo1->ImageList3.IconFile(19)));
        put(m_layout->img_clp, SummaryPicture(m_app.Modulo1->ImageList6.IconFile(125)));
    } else {
        take(m_layout->Image19);
        take(m_layout->img_clp);
    }
}

QPixmap TFrmMain::SummaryPicture(const QString& path)
{
    auto it = m_summaryPictures.constFind(path);
    if (it == m_summaryPictures.cend())
        it = m_summaryPictures.insert(path, LazyIcon(path).pixmap(16, 16));
    return *it;
}

// ---------------------------------------------------------------- the open card

void TFrmMain::CreateSession()
{
    TModulo1& modulo = *m_app.Modulo1;
    m_session = std::make_unique<CardSession>(SessionComponents{modulo.Rin1, modulo.Rinpas, modulo.Lbrd},
                                              modulo.SessionKeySecret());
    m_session->SetWorkerWait([this](const std::function<bool()>& finished) { WaitForKeyRounds(finished); });
    connect(m_session.get(), &CardSession::changed, this, &TFrmMain::OnSessionChanged);
    connect(m_session.get(), &CardSession::reencryptionFailed, this, &TFrmMain::ReportReencryptionFailure);
}

void TFrmMain::FillCardServices()
{
    m_cardServices = std::make_unique<CardServices>(*m_shell, *m_session, m_state, m_routing);
    CardServices& s = *m_cardServices;
    s.window = this;
    s.capsLockOn = [this] { return m_app.capsLockOn && m_app.capsLockOn(); };
    s.showNewCardDialog = [this](int pauseMs) { m_app.Launchers().ShowCardDialog(CardDialogRoute::NewCard, pauseMs); };
    s.showOpenDialog = [this](int pauseMs) { m_app.Launchers().ShowCardDialog(CardDialogRoute::Open, pauseMs); };
    s.ungrayDialog = [this] { m_grayForm1->Ungray(); };
    s.ungrayClosing = [this] { m_grayForm2->Ungray(); };
    s.changesQuestionDecided = [this](bool settled) { emit CardQuestionDecided(settled); };
    s.removeSearchGroup = [this] {
        if (m_app.hooks.removeSearchGroup)
            m_app.hooks.removeSearchGroup();
    };
    s.stopClipboardCountdown = [this] { StopClipboardCountdown(); };
    s.dropPendingClipboard = [this] { DropPendingClipboard(); };
    s.enableActions = [this](std::initializer_list<ActionId> actions, bool on) { EnableActions(actions, on); };
    s.actionEnabled = [this](ActionId action) { return Action(action)->isEnabled(); };
    s.syncCovers = [this] { SyncCovers(); };
    s.refreshStatus = [this] { RefreshStatus(); };
    s.clearCardDisplay = [this] { ShowCardCleared(); };
    s.beforeLock = [this] {
        ResetCardPanel();
        SetViewTrayMenuVisible(false);
    };

    m_recent = std::make_unique<RecentCardsMenu>(s, [this](int j) {
        const QStringList names = MainActions::RecentNames();
        return j >= 0 && j < names.size() ? m_actions->Get(names[j]) : nullptr;
    });
    if (QMenu* submenu = menuBar()->findChild<QMenu*>(QStringLiteral("Schederecenti1")))
        m_recent->FollowMenu(submenu);
    m_cardActions = std::make_unique<CardActions>(s, *m_recent);
    m_recent->askToKeepChanges = [this] { return m_cardActions->AskToKeepChanges(); };
}

CardModel& TFrmMain::Card()
{
    return m_session->Card();
}

CardState& TFrmMain::CardSt()
{
    return m_session->State();
}

SessionKeys& TFrmMain::Keys()
{
    return m_session->Keys();
}

bool TFrmMain::CardHasEntries() const
{
    return m_session->HasRecords();
}

bool TFrmMain::Busy() const
{
    return m_session->Busy() || m_autoTyping;
}

void TFrmMain::SetAutoTyping(bool on)
{
    m_autoTyping = on;
    setEnabled(!on);
    // The run is the user's doing: the idle time counts from its end.
    if (!on)
        m_lock->ResetInactivity();
}

void TFrmMain::RefreshCardViews()
{
    if (m_state.Pan1 || !m_session->HasCard()) {
        m_workspace->CardClosed();
        return;
    }
    m_workspace->RefreshTree();
    m_workspace->FillGroupGrid();
}

void TFrmMain::ReportReencryptionFailure(int damagedRecord, const QString& error)
{
    // Every password stays as it was; a damaged one is said once for this card.
    if (m_damageReported)
        return;
    m_damageReported = true;
    qWarning("Re-encryption left the card as it was (record %d): %s", damagedRecord, qPrintable(error));
    // The box says what failed: the entry whose password does not decrypt (named as the open's
    // damage warning names it), or the new key that could not be made.
    const QString cause = damagedRecord >= 0
                              ? FixedTexts::Text(FixedTexts::Id::ReencryptionDamagedPassword)
                                    .arg(EntryNames::Entry(Card(), damagedRecord))
                              : FixedTexts::Text(FixedTexts::Id::ReencryptionKeyNotMade);
    m_app.Msgs().Show(Messages::Id::CannotPerform, cause);
}

bool TFrmMain::CardDirty() const
{
    return m_cardServices->CardDirty();
}

GroupModel TFrmMain::NewCardGroups() const
{
    return m_cardServices->NewCardGroups();
}

const Clock& TFrmMain::Time() const
{
    return m_app.Time();
}

void TFrmMain::WaitForKeyRounds(const std::function<bool()>& finished)
{
    // While key rounds run on a worker no window acts on what the user does, and painting goes
    // on: what the user does meanwhile waits in the queue and is acted on, in order, when the
    // rounds have ended. The flag is polled, so nothing of Qt's crosses from the worker to this
    // thread.
    X11InputLog::Note(QStringLiteral("key rounds: the user's input waits"));
    const auto noteEnd = qScopeGuard([] { X11InputLog::Note(QStringLiteral("key rounds ended")); });
    InputHold::WaitFor(finished);
}

// ---------------------------------------------------------------- what the window shows of the card

void TFrmMain::OnSessionChanged(unsigned what)
{
    if (what & CardSession::Opened) {
        m_damageReported = false;
        if (m_session->State().Lab_mod == CardMode::New)
            ShowNewCard();
        else
            ShowOpenedCard();
    }
    if (what & CardSession::Closed) {
        m_damageReported = false;
        ShowClosedCard();
    }
    if (what & CardSession::Saved)
        ShowSavedCard();
    if (what & CardSession::Modified) {
        EnableActions({ActionId::Salvscheda, ActionId::Salvaconnome}, true);
        emit CardChanged();
    }
    // A card that gains its first entry (a new card above all) gets the commands and the card
    // panel that an opened card with entries has, at once rather than at the next open.
    if ((what & CardSession::Content) && m_session->HasCard() && !m_session->IsLocked() && CardHasEntries()
        && !Action(ActionId::Crealfa)->isEnabled()) {
        ShowCardWithEntries();
        SyncCovers();
    }
    if ((what & (CardSession::Opened | CardSession::Closed)) && !m_session->IsLocked())
        m_lock->UncoverWindows();
    if (what & CardSession::Locked) {
        if (m_session->IsLocked())
            m_lock->LockDisplay();
        else
            m_lock->ShowUnlocked();
    }
    if (what & CardSession::Reencrypted)
        m_layout->Chart3->ShowLastReencryption(m_session->Keys().lastReencryption);
}

void TFrmMain::ShowNewCard()
{
    MainState& st = m_state;
    st.Pan1 = st.Pan2 = false;
    st.Pan3 = true;
    for (QString& panel : st.Status1)
        panel.clear();
    EnableActions({ActionId::Chiudischeda, ActionId::Salvscheda, ActionId::Salvaconnome, ActionId::Gruppo,
                   ActionId::Sottogruppo, ActionId::Modifica, ActionId::Cancella, ActionId::Inseriscipas},
                  true);
    EnableActions({ActionId::Modipasw, ActionId::Cancellapas, ActionId::Trovapas, ActionId::Clipbo,
                   ActionId::Userclipbo, ActionId::Apriweb, ActionId::Apriwebautologin, ActionId::Vediclipbo,
                   ActionId::Pulclipbo, ActionId::Paswsel, ActionId::Tuttepas, ActionId::Nascondi, ActionId::Analipas,
                   ActionId::Riepilog, ActionId::Parametri, ActionId::Cambiamaster, ActionId::Sicarc,
                   ActionId::Visualizzatutte, ActionId::Bloccosche, ActionId::Vedicifratura},
                  false);
    for (int i = 0; i < 3; ++i)
        m_layout->Status1[i]->clear();
    ResetCardPanel();
    st.Image6 = st.Image7 = true;
    SyncCovers();
    // The workspace shows the new card's groups with the first one selected.
    emit CardOpened();
}

void TFrmMain::ShowOpenedCard()
{
    MainState& st = m_state;
    const bool entries = CardHasEntries();
    ResetCardPanel();
    st.ListBox3.clear();
    for (int image : Card().groups.ListBox11)
        st.ListBox3.append(QString::number(image));

    st.Pan1 = st.Pan2 = false;
    st.Panlock = false;
    st.Imglock = -1;
    SetRecentMenuVisible(true);
    SetViewTrayMenuVisible(true);
    EnableActions({ActionId::Chiudischeda, ActionId::Gruppo, ActionId::Sottogruppo, ActionId::Modifica,
                   ActionId::Cancella, ActionId::Inseriscipas, ActionId::Modipasw, ActionId::Riepilog,
                   ActionId::Parametri, ActionId::Cambiamaster, ActionId::Bloccosche, ActionId::Vedicifratura,
                   ActionId::Salvaconnome, ActionId::Nuovascheda, ActionId::Aprischeda},
                  true);
    EnableActions({ActionId::Salvscheda}, false);
    if (entries)
        ShowCardWithEntries();
    st.Image6 = st.Image7 = true;
    m_lock->ResetInactivity();
    SyncCovers();
    RefreshStatus();
    SetTrayIcon(TModulo1::kTrayUsable);
    emit CardOpened();
}

void TFrmMain::ShowCardWithEntries()
{
    MainState& st = m_state;
    EnableActions({ActionId::Crealfa, ActionId::Attive, ActionId::Inscadenza, ActionId::Scadute, ActionId::passwneutre,
                   ActionId::Trovapas, ActionId::Sicarc, ActionId::Visualizzatutte},
                  true);
    m_reclock.Reset();
    m_timers[2]->Start();
    st.Timer3 = true;
    st.Pan3 = false;
    st.Panscheda = true;
    m_timers[4]->Start();
    st.Timer5 = true;
    m_layout->ShowActivityChart(true);
}

void TFrmMain::ShowSavedCard()
{
    MainState& st = m_state;
    const int records = static_cast<int>(Card().records.size());
    EnableActions({ActionId::Salvscheda}, false);
    EnableActions({ActionId::Riepilog, ActionId::Parametri, ActionId::Cambiamaster, ActionId::Vedicifratura,
                   ActionId::Bloccosche},
                  true);
    if (records > 0)
        EnableActions({ActionId::Trovapas, ActionId::Crealfa}, true);
    if (records > 1) {
        st.Pan3 = false;
        EnableActions({ActionId::Sicarc}, true);
    }
    RefreshStatus();
    SyncCovers();
}

void TFrmMain::ShowClosedCard()
{
    MainState& st = m_state;
    st.EdRic.clear();
    m_layout->EdRic->clear();
    st.Panlock = false;
    st.Imglock = -1;
    SetTrayIcon(TModulo1::kTrayUsable);
    st.Pan1 = st.Pan2 = st.Pan3 = true;
    EnableActions({ActionId::Nuovascheda, ActionId::Aprischeda}, true);
    SetRecentMenuVisible(true);
    EnableActions({ActionId::Chiudischeda, ActionId::Salvscheda, ActionId::Salvaconnome, ActionId::Gruppo,
                   ActionId::Sottogruppo, ActionId::Modifica, ActionId::Cancella, ActionId::Inseriscipas,
                   ActionId::Modipasw, ActionId::Cancellapas, ActionId::Paswsel, ActionId::Tuttepas,
                   ActionId::Nascondi, ActionId::Trovapas, ActionId::Clipbo, ActionId::Userclipbo, ActionId::Apriweb,
                   ActionId::Apriwebautologin, ActionId::Vediclipbo, ActionId::Pulclipbo, ActionId::Riepilog,
                   ActionId::Parametri, ActionId::Cambiamaster, ActionId::Crealfa, ActionId::Sicarc,
                   ActionId::Analipas, ActionId::Visualizzatutte, ActionId::Bloccosche, ActionId::Vedicifratura,
                   ActionId::Inchiaro, ActionId::Protetto},
                  false);
    SyncCovers();
    RefreshCardViews();
    RefreshStatus();
    DropPendingClipboard();
    m_timers[2]->Stop();
    st.Timer3 = false;
    m_reclock.Reset();
    emit CardClosed();
}

void TFrmMain::ShowCardCleared()
{
    ResetCardPanel();
    ClearRecordSummary();
    ClearCardCounts();
    m_state.Image6 = m_state.Image7 = false;
    SyncCovers();
}

void TFrmMain::StopClipboardCountdown()
{
    m_workspace->StopClipboardCountdown();
}

void TFrmMain::DropPendingClipboard()
{
    m_workspace->ClearClipboardOnLockOrExit();
}

void TFrmMain::ResetCardPanel()
{
    m_timers[4]->Stop();
    m_state.Timer5 = false;
    m_layout->ShowActivityChart(false);
    // The expiry captions stay; their counters come with the expiry views.
    m_state.Panscheda = false;
    m_layout->Panscheda->setEnabled(false);
}

void TFrmMain::ClearRecordSummary()
{
    m_workspace->ClearRecordSummary();
}

void TFrmMain::ClearCardCounts()
{
    m_workspace->ClearCounts();
}

void TFrmMain::SetTrayIcon(int index)
{
    m_state.TrayIcon1.Icon = index;
    if (m_tray)
        m_tray->setIcon(LazyIcon(m_app.Modulo1->ImageList3.IconFile(index)));
}

void TFrmMain::SetTrayHint(const QString& hint)
{
    m_state.TrayIcon1.Hint = hint;
    if (m_tray)
        m_tray->setToolTip(hint);
}

void TFrmMain::EnableActions(std::initializer_list<ActionId> actions, bool on)
{
    for (ActionId id : actions)
        Action(id)->setEnabled(on);
}

void TFrmMain::SetRecentMenuVisible(bool visible)
{
    m_state.ActionManager1.RecentCardsVisible = visible;
    if (QMenu* menu = menuBar()->findChild<QMenu*>(QStringLiteral("Schederecenti1")))
        menu->menuAction()->setVisible(visible);
}

void TFrmMain::SetViewTrayMenuVisible(bool visible)
{
    m_state.PopVisualizza1 = visible;
    if (QMenu* menu = m_popupNormal->findChild<QMenu*>(QStringLiteral("PopVisualizza1")))
        menu->menuAction()->setVisible(visible);
}

void TFrmMain::ReencryptionTick()
{
    if (Busy())
        return;
    // On a worker, as every trigger's: the tick returns at once, whatever the card's size.
    if (m_reclock.Tick(m_settings, CardHasEntries()))
        (void)m_session->ReencryptInBackground(true);
}

void TFrmMain::ChartTick()
{
    // A decoration whose density follows the number of re-encryptions.
    m_layout->Chart3->Tick(Keys().reencryptionCount);
}

// ---------------------------------------------------------------- dialog hooks

void TFrmMain::OnDialogShown()
{
    m_openDialogs.Opened();
    m_ripristina1->setEnabled(false);
    // On a worker, as the clicks' re-encryption: a dialog never waits for a large card.
    if (m_settings.Fires(ReencryptTrigger::DialogShown, CardHasEntries()))
        (void)m_session->ReencryptInBackground(true);
    m_lock->StopInactivity();
    m_ripristina1->setEnabled(true);
    FollowOpenDialogsInTray();
    const QString chm = m_programFolder + QStringLiteral("Norvella.chm");
    if (QFileInfo::exists(chm))
        m_helpFile = chm;
}

void TFrmMain::OnDialogClosed()
{
    m_openDialogs.Closed();
    m_ripristina1->setEnabled(true);
    m_lock->StartInactivity();
    m_workspace->DialogClosed();
    // A dialog or message box under this one keeps the dialog menu.
    FollowOpenDialogsInTray();
    // The renewal starts once the closing has been handled and the window let go: a worker
    // that begins on a large card takes a hundred megabytes of fresh memory at once, and the GUI
    // thread, giving the window's buffer back meanwhile, waited for the process's memory map.
    if (m_settings.Fires(ReencryptTrigger::DialogClosed, CardHasEntries()))
        QTimer::singleShot(0, this, [this] { (void)m_session->ReencryptInBackground(true); });
}

void TFrmMain::OnMessageBoxShown()
{
    m_openDialogs.Opened();
    FollowOpenDialogsInTray();
}

void TFrmMain::OnMessageBoxClosed()
{
    m_openDialogs.Closed();
    FollowOpenDialogsInTray();
}

void TFrmMain::FollowOpenDialogsInTray()
{
    // While minimised the restore item stays: it is the tray's way back.
    const DialogCount::Tray tray = m_openDialogs.TrayFor(m_lock && m_lock->Minimised());
    SetTrayMenu(tray.dialogMenu ? m_popupDialog : m_popupNormal);
    ShowTrayRestoreItem();
}

void TFrmMain::ShowTrayRestoreItem()
{
    const bool minimised = m_lock && m_lock->Minimised();
    m_riduciaicona1->setVisible(
        m_openDialogs.TrayFor(minimised, HeldWindows::ModalIconified(this), m_lock && m_lock->LockedCard()).minimiseItem);
}

void TFrmMain::FollowLaterStarts(SingleInstance& instance)
{
    connect(&instance, &SingleInstance::RaiseRequested, this, [this] { m_lock->RestoreAndRaise(); });
}

// ---------------------------------------------------------------- status bar

void TFrmMain::RefreshStatus()
{
    // Measured by a size query: a read-only card still shows its size.
    const QFileInfo info(CardSt().Lab_path);
    const qint64 size = !CardSt().Lab_path.isEmpty() && info.isFile() ? info.size() : -1;
    StatusTexts::Refresh(m_state, m_lock->Minimised(), CardSt(), Card().groups, size, m_app.Lingua(237),
                         Time().Now().toString(QStringLiteral("hh.mm")));
    for (int i = 0; i < 3; ++i)
        m_layout->Status1[i]->setText(m_state.Status1[i]);
    if (m_tray)
        m_tray->setToolTip(m_state.TrayIcon1.Hint);
}

// ---------------------------------------------------------------- language

void TFrmMain::ListLanguagePacks()
{
    m_layout->List_pack->clear();
    const QDir folder(m_programFolder + QStringLiteral("Lingue"));
    const QStringList packs = folder.entryList({QStringLiteral("*.pkg")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : packs) {
        auto* item = new QListWidgetItem(name, m_layout->List_pack);
        item->setIcon(LazyIcon(m_app.Modulo1->ImageList1.IconFile(13)));
    }
}

void TFrmMain::ApplyLanguage()
{
    const LanguageRowMap::Application applied =
        LanguageRowMap::ApplyLanguage(m_app.Language(), m_layout->List_pack->count());
    QtTranslation::Follow(m_app.Language().Lab_lang, m_programFolder);
    m_layout->Lab_pack->setText(applied.Lab_pack);
    m_layout->gbpack->setTitle(applied.gbpack);
    m_layout->TipArea->setCurrentWidget(applied.Pantip ? m_layout->Pantip : m_layout->TipArea->widget(0));

    // Menu-bar headings and entries that have no object name of their own in the map.
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("MenuFile"), QStringLiteral("File1")},
        {QStringLiteral("MenuImpostazioni"), QStringLiteral("Impostazioni1")},
        {QStringLiteral("MenuScheda"), QStringLiteral("Scheda1")},
        {QStringLiteral("MenuStrumenti"), QStringLiteral("Strumenti1")},
        {QStringLiteral("MenuVisualizza"), QStringLiteral("Visualizza1")},
        {QStringLiteral("MenuAiuto"), QStringLiteral("Aiuto1")},
        {QStringLiteral("MenuSchedeRecenti"), QStringLiteral("Schederecenti1")},
        {QStringLiteral("MenuStampaScheda"), QStringLiteral("Stampascheda1")},
        {QStringLiteral("MenuInChiaro"), QStringLiteral("Inchiaro")},
        {QStringLiteral("MenuProtetto"), QStringLiteral("Protetto")},
        {QStringLiteral("MenuChiudiSessione"), QStringLiteral("FileExit1")},
        {QStringLiteral("MenuModificaGruppo"), QStringLiteral("Modifica")},
        {QStringLiteral("MenuDecodificaPassword"), QStringLiteral("Decodificapassword1")},
        {QStringLiteral("MenuSostituisciPassword"), QStringLiteral("Nascondi")},
        {QStringLiteral("MenuVediClipboard"), QStringLiteral("Vediclipbo")},
        {QStringLiteral("MenuScadenzePassword"), QStringLiteral("Scadenzepassword1")},
        {QStringLiteral("MenuSitoWeb"), QStringLiteral("Norvellasitoweb1")},
        {QStringLiteral("MenuHomeNorvella"), QStringLiteral("Homenorv")},
        {QStringLiteral("MenuNotizieInRilievo"), QStringLiteral("Notizieinrilievo")},
        {QStringLiteral("MenuChiSiamo"), QStringLiteral("Chisiamo")},
        {QStringLiteral("MenuForum"), QStringLiteral("Ilforum")},
        {QStringLiteral("MenuNewsComunicati"), QStringLiteral("Newscomunicati")},
        {QStringLiteral("MenuAggiornamenti"), QStringLiteral("Aggiornamenti3")},
        {QStringLiteral("MenuIstituto1"), QStringLiteral("Istituto3")},
        {QStringLiteral("MenuIstituto2"), QStringLiteral("Istituto2")},
    };
    // Every named object of the window, gathered in one walk of the object tree.
    QMultiHash<QString, QObject*> named;
    for (QObject* object : findChildren<QObject*>()) {
        if (!object->objectName().isEmpty())
            named.insert(object->objectName(), object);
    }
    auto find = [&named]<typename T>(const QString& objectName) -> T* {
        for (auto it = named.constFind(objectName); it != named.cend() && it.key() == objectName; ++it) {
            if (auto* found = qobject_cast<T*>(it.value()))
                return found;
        }
        return nullptr;
    };
    for (const LanguageRowMap::Text& text : applied.Texts) {
        const QString name = aliases.value(text.Control, text.Control);
        const bool hint = text.What == LanguageRowMap::Property::Hint;
        if (name.startsWith(QLatin1String("Lv_pas.Column"))) {
            // The grid's model reads its headers from the language table.
            continue;
        } else if (QAction* action = m_actions->Get(name)) {
            hint ? action->setToolTip(text.Value) : action->setText(text.Value);
        } else if (QMenu* menu = find.operator()<QMenu>(name)) {
            if (!hint)
                menu->setTitle(text.Value);
        } else if (auto* box = find.operator()<QGroupBox>(name)) {
            hint ? box->setToolTip(text.Value) : box->setTitle(text.Value);
        } else if (auto* button = find.operator()<QAbstractButton>(name)) {
            hint ? button->setToolTip(text.Value) : button->setText(text.Value);
        } else if (auto* label = find.operator()<QLabel>(name)) {
            hint ? label->setToolTip(text.Value) : label->setText(text.Value);
        }
        // Controls of windows and menus that later parts of the program build are skipped.
    }
    m_workspace->LanguageChanged();
    m_lock->PopupActionBarEx2Popup();
}

// ---------------------------------------------------------------- settings and view

void TFrmMain::LoadSettings()
{
    SettingsSnapshot settings = m_settings;
    ::LoadSettings(m_config, settings, m_lock->Settings(), m_view);
    // The stored size is fitted to the screen: a size past it (hand-edited, or from a larger
    // screen) would make a window of that size, and its backing store, before the window manager
    // cuts it down.
    if (m_view.Width > 0 && m_view.Height > 0)
        resize(ScreenFit::Within(this, QSize(m_view.Width, m_view.Height)));
    ApplyView();
    m_workspace->Lv_pas()->SetUserWidths(m_view.GridColumnWidths);
    UseSettings(settings);
}

void TFrmMain::UseSettings(const SettingsSnapshot& settings)
{
    m_settings = settings;
    m_workspace->ApplySettings(m_settings.Lab_clip, m_settings.Lab_nmclip1, m_settings.Lab_led, m_settings.Lab_lvpascolor);
    RefreshSafetyChart();
    const ImageList& images = m_app.Modulo1->ImageList1;
    auto icon = [&images](int index) { return LazyIcon(images.IconFile(index)).pixmap(18, 18); };
    m_layout->Imgakl->setPixmap(icon(m_settings.Imgakl));
    m_layout->ImgAbfa->setPixmap(icon(m_settings.ImgAbfa));
    m_layout->Imumbrix->setPixmap(icon(m_settings.Imumbrix));
}

void TFrmMain::SaveLayoutSettings()
{
    m_view.Width = width();
    m_view.Height = height();
    m_view.GridColumnWidths = m_workspace->Lv_pas()->UserWidths();
    ::SaveLayoutSettings(m_config, m_settings, m_view);
}

void TFrmMain::RefreshSafetyChart()
{
    m_layout->Chart1->SetBars(m_settings.Graf1, m_settings.Graf2, m_settings.Graf3);
}

void TFrmMain::ApplyView()
{
    statusBar()->setVisible(m_view.Rigadistato);
    m_layout->Panel1->setVisible(m_view.Pannellonorvella);
    m_layout->Sb1->setVisible(m_view.Rigadiriepilogo);
    m_layout->ToolBar2->setVisible(m_view.Barrapulsanti);
    m_layout->Panscheda->setVisible(m_view.Pannelloscheda);
    m_layout->Lv_pas->SetGridLines(m_view.Grigliapas);
    ApplyListLooks(m_layout->Tw2, m_view.Listgroupcolor, m_view.Listgroupfont);
    ApplyListLooks(m_layout->Lv_pas, m_view.Listpasswcolor, m_view.Listpasswfont);
    ApplyPanelColour(m_layout->Panel4, m_view.WorkBlockPanelsColor);
    Action(ActionId::Rigadistato)->setChecked(m_view.Rigadistato);
    Action(ActionId::Pannellonorvella)->setChecked(m_view.Pannellonorvella);
    Action(ActionId::Rigadiriepilogo)->setChecked(m_view.Rigadiriepilogo);
    Action(ActionId::Barrapulsanti)->setChecked(m_view.Barrapulsanti);
    Action(ActionId::Pannelloscheda)->setChecked(m_view.Pannelloscheda);
    Action(ActionId::Grigliapas)->setChecked(m_view.Grigliapas);
}

void TFrmMain::RigadistatoExecute()
{
    m_view.Rigadistato = statusBar()->isHidden();
    ApplyView();
    SaveLayoutSettings();
}

void TFrmMain::PannellonorvellaExecute()
{
    m_view.Pannellonorvella = m_layout->Panel1->isHidden();
    ApplyView();
    SaveLayoutSettings();
}

void TFrmMain::RigadiriepilogoExecute()
{
    // This one goes by the tick rather than by what is shown; the action has toggled it already.
    m_view.Rigadiriepilogo = !m_view.Rigadiriepilogo;
    ApplyView();
    SaveLayoutSettings();
}

void TFrmMain::BarrapulsantiExecute()
{
    m_view.Barrapulsanti = m_layout->ToolBar2->isHidden();
    ApplyView();
    SaveLayoutSettings();
}

void TFrmMain::PannelloschedaExecute()
{
    if (!m_layout->Panscheda->isHidden()) {
        m_timers[4]->Stop();
        m_state.Timer5 = false;
        m_view.Pannelloscheda = false;
    } else {
        if (CardHasEntries()) {
            m_timers[4]->Start();
            m_state.Timer5 = true;
            m_layout->ShowActivityChart(true);
        }
        m_view.Pannelloscheda = true;
    }
    ApplyView();
    SaveLayoutSettings();
}

void TFrmMain::GrigliapasExecute()
{
    m_view.Grigliapas = !m_layout->Lv_pas->showGrid();
    ApplyView();
    SaveLayoutSettings();
}

void TFrmMain::SyncCovers()
{
    m_layout->TreeArea->setCurrentWidget(m_state.Pan1 ? m_layout->Pan1 : static_cast<QWidget*>(m_layout->Tw2));
    m_layout->GridArea->setCurrentWidget(m_state.Pan2 ? m_layout->Pan2 : static_cast<QWidget*>(m_layout->Lv_pas));
    m_layout->SearchBox->setCurrentWidget(m_state.Pan3 ? m_layout->Pan3 : static_cast<QWidget*>(m_layout->EdRic));
    m_layout->Panlock->setVisible(m_state.Panlock);
    if (QAction* item = m_layout->ToolBar2->findChild<QAction*>(QStringLiteral("PanlockItem")))
        item->setVisible(m_state.Panlock);
    m_layout->Panscheda->setEnabled(m_state.Panscheda);
}

// ---------------------------------------------------------------- start-up

void TFrmMain::EnableStartupControls()
{
    menuBar()->setEnabled(true);
    m_layout->ToolBar1->setEnabled(true);
    m_layout->ToolBar2->setEnabled(true);
    m_layout->Panel1->setEnabled(true);
    for (QAction* a : m_popupNormal->actions())
        a->setEnabled(true);
}

void TFrmMain::StartClocks()
{
    m_timers[3]->Start();
    m_lock->StartInactivity();
    m_state.lab_ses = Time().Now().toString(QStringLiteral("hh.mm"));
    m_layout->lab_ses->setText(m_state.lab_ses);
}

void TFrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !m_shown)
        return;
    const bool minimized = isMinimized();
    if (minimized && !m_wasMinimized) {
        m_wasMinimized = true;
        // Handled once the state change is complete (the handler may lock the card).
        QMetaObject::invokeMethod(
            this,
            [this] {
                // A restore that came first (from the tray or by hand) makes this one stale.
                if (!isMinimized())
                    return;
                // With a tray the window leaves the task bar; the tray icon is the way back.
                if (m_tray)
                    hide();
                m_lock->ApplicationEvents1Minimize();
            },
            Qt::QueuedConnection);
    } else if (!minimized && m_wasMinimized) {
        m_wasMinimized = false;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!isMinimized())
                    m_lock->ApplicationEvents1Restore();
            },
            Qt::QueuedConnection);
    }
}

void TFrmMain::WriteFolderIcon()
{
    const QString path = m_programFolder + QStringLiteral("Cifra.ico");
    if (QFileInfo::exists(path))
        return;
    QImage picture(m_state.Image_cifra);
    if (picture.isNull())
        picture = QImage(m_app.Modulo1->ImageList3.IconFile(TModulo1::kTrayUsable));
    AtomicFile::Stream(path, AtomicFile::Access::ReadOnly, [&](QIODevice& out) {
        return picture.save(&out, "ICO") || picture.save(&out, "PNG");
    });
}

void TFrmMain::WriteSiteShortcut()
{
    const QString path = m_programFolder + QStringLiteral("Norvella Sito Web.URL");
    if (QFileInfo::exists(path))
        return;
    // The host of the web links and the update check.
    AtomicFile::Write(path, WebLinks::SiteShortcut(Bulletin::Server(m_programFolder)), AtomicFile::Access::Public);
}

void TFrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    LoadSettings();
    // In the middle of the desktop at the size the settings give, never larger than the screen.
    ScreenFit::Centre(this);
    m_config.EnsureIniFile();
    m_recent->TidyRecentList();
    m_recent->BuildRecentMenu();
    if (m_app.hooks.checkUpdatesAndBulletin)
        m_app.hooks.checkUpdatesAndBulletin();
    ListLanguagePacks();
    ApplyLanguage();
    m_state.Panscheda = false;
    m_state.Lcan = true;
    SyncCovers();
    WriteSiteShortcut();
    if (!m_lock->State().restored) {
        m_lock->ResetInactivity();
        m_state.Lab_sec = m_state.Lab_min = m_state.Lab_ore = QStringLiteral("00");
        setWindowTitle(QString::fromLatin1(kTitle));
        if (m_app.hooks.showNextTip)
            m_app.hooks.showNextTip();
    }
    if (!m_app.Parameters().isEmpty()) {
        EnableStartupControls();
        StartClocks();
        // The card or the files named on the command line open once the window is up.
        QMetaObject::invokeMethod(this, &TFrmMain::OpenParameters, Qt::QueuedConnection);
    }
}

void TFrmMain::OpenParameters()
{
    if (m_state.Memo2.isEmpty())
        return;
    const QString first = m_state.Memo2.first();
    m_state.EdCrip = first.right(4);
    if (m_state.EdCrip == QLatin1String(".tlq")) {
        CardSt().Lab_path = first;
        m_app.Launchers().ShowCardDialog(CardDialogRoute::Open);
    } else {
        m_app.Launchers().OpenFileEncryption(m_state.Memo2);
    }
}

// ---------------------------------------------------------------- timers

void TFrmMain::SessionTick()
{
    MainCounters::SessionSecond(m_state);
    m_layout->Lab_cron->setText(m_state.Lab_cron);
}


// ---------------------------------------------------------------- closing

bool TFrmMain::AskSaveCard()
{
    return m_cardActions->AskToKeepChanges();
}

void TFrmMain::ClearClipboardAtClose()
{
    // The options that clear the clipboard at close clear any text; a value the program put
    // there itself never outlives it in any case.
    if (m_settings.Lab_pulclip || m_settings.Lab_clpval) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            const QMimeData* content = clipboard->mimeData(QClipboard::Clipboard);
            if (content && content->hasText())
                clipboard->clear(QClipboard::Clipboard);
        }
    }
    m_workspace->ClearClipboardOnLockOrExit();
}

bool TFrmMain::CloseAsks() const
{
    // Unsaved changes are never dropped silently: not while the card is locked, and not when
    // the inactivity timer closes the program (the card is covered while the question waits).
    // A new card never saved is asked about while the save command is enabled, untouched too,
    // unless the inactivity timer closes the program (then only what would be lost is).
    if (m_closeAnswered) // the user has just answered the card's save question
        return false;
    return CardDirty() || (!m_lock->InactivityLimitReached() && m_cardServices->OffersSave());
}

void TFrmMain::closeEvent(QCloseEvent* event)
{
    // The close query always allows the close.
    m_state.Lcan = false;
    m_config.EnsureIniFile();
    m_app.Sounds().PlaySongClosePrg();
    m_grayForm2->Gray();
    const bool fromInactivity = m_lock->InactivityLimitReached();
    X11InputLog::Note(QStringLiteral("main window close, %1").arg(CloseAsks() ? QStringLiteral("asking") : QStringLiteral("not asking")));
    if (CloseAsks()) {
        if (fromInactivity && !m_state.Pan1)
            m_cardActions->Cover();
        m_closeWaits = true;
        const bool kept = !AskSaveCard();
        m_closeWaits = false;
        if (kept) {
            m_grayForm2->Ungray();
            m_state.Lcan = true;
            event->ignore();
            emit CloseDecided(false);
            return;
        }
    }
    ClearClipboardAtClose();
    m_workspace->CardClosed();
    Card().Clear();
    m_state.Lv_list.clear();
    m_state.Lv_report.clear();
    SaveLayoutSettings();
    event->accept();
    if (m_tray)
        m_tray->hide();
    if (m_splash)
        m_splash->close();
    m_app.Launchers().CloseHelp();
    emit CloseDecided(true);
}

ProgramEnd::Host TFrmMain::ProgramEndHost()
{
    ProgramEnd::Host host;
    host.close = [this] { return close(); };
    host.closeAnswered = [this] {
        const QScopedValueRollback<bool> answered(m_closeAnswered, true);
        return close();
    };
    host.closeAsks = [this] { return CloseAsks(); };
    host.closeWaits = [this] { return m_closeWaits; };
    host.cardQuestionWaits = [this] { return m_cardActions->AskingToKeepChanges(); };
    // A run of auto-typing is stopped first; the close follows once it has unwound.
    host.busy = [this] { return m_session->Busy() || m_app.Launchers().AutoType().Running(); };
    host.stopRun = [this] { m_app.Launchers().AutoType().StopForEnd(); };
    return host;
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (m_layout->optionButtons.contains(qobject_cast<QToolButton*>(watched)))
            StopClipboardCountdown();
        if (m_layout->expiryButtons.contains(qobject_cast<QToolButton*>(watched)))
            m_workspace->State().lab_pulscad = true;
    } else if (event->type() == QEvent::MouseMove
               && (watched == m_layout->Lab_datalfa || watched == m_layout->Dt1)) {
        m_lock->ResetInactivity();
        auto* label = static_cast<QLabel*>(watched);
        if (const std::optional<QDateTime> date = EntryRecord::ParseStamp(label->text(), true))
            label->setToolTip(ItalianDateNames::Format(*date, QStringLiteral("dddd")));
    } else if (event->type() == QEvent::MouseMove && watched->isWidgetType()
               && [this, w = static_cast<QWidget*>(watched)] {
                      for (QWidget* panel : {m_layout->Sb1, m_layout->Panel1, m_layout->Panscheda})
                          if (w == panel || panel->isAncestorOf(w))
                              return true;
                      return false;
                  }()) {
        // The summary row (its dates, their pictures, their cell), the program panel with the
        // bulletin and the card panel, each control of them: activity, and the days to the shown
        // expiry as the hint of the expiry cell's controls.
        m_lock->ResetInactivity();
        const QString hint = RecordSummary::ExpiryHint(m_layout->Lab_ins->text(), m_layout->Lab_scad->text(),
                                                       m_app.Time().Now());
        for (QWidget* w : {static_cast<QWidget*>(m_layout->Lab_ins), static_cast<QWidget*>(m_layout->Lab_scad),
                           static_cast<QWidget*>(m_layout->Image15), static_cast<QWidget*>(m_layout->Image16),
                           m_layout->Lab_ins->parentWidget()})
            w->setToolTip(hint);
    } else if (event->type() == QEvent::MouseMove
               && (watched == m_layout->Pan1 || watched == m_layout->Pan2 || watched == m_layout->Pan3
                   || watched == m_layout->ToolBar1 || watched == m_layout->ToolBar2)) {
        m_lock->ResetInactivity();
    } else if (event->type() == QEvent::FocusIn && watched == m_layout->stip) {
        m_layout->Gb_bol->setFocus();
    } else if (event->type() == QEvent::MouseMove
               && (watched == m_layout->Lv_pas->viewport() || watched == m_layout->Tw2->viewport())) {
        m_lock->ResetInactivity();
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        m_state.Lab_mouse = QString::asprintf("%d, %d", p.x(), p.y());
        m_layout->Lab_mouse->setText(m_state.Lab_mouse);
    }
    return QMainWindow::eventFilter(watched, event);
}
