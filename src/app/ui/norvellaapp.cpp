#include "app/ui/norvellaapp.h"
#include "platform/x11inputlog.h"

#include "app/configfile.h"
#include "foundation/clock.h"
#include "app/eventsounds.h"
#include "foundation/fixedtexts.h"
#include "app/languagetable.h"
#include "app/messageboxhost.h"
#include "app/messages.h"
#include "app/dialogcount.h"
#include "app/tmodulo1.h"
#include "app/ui/desktopcentring.h"
#include "app/ui/mainlayout.h"
#include "app/ui/qttranslation.h"
#include "app/ui/tfrmintro.h"
#include "app/ui/tfrmlanguage.h"
#include "app/ui/tfrmmain.h"
#include "app/ui/windowlaunchers.h"
#include "common/ui/altletters.h"
#include "common/ui/emptycaption.h"
#include "common/ui/heldkeys.h"
#include "common/ui/keyfocusreturn.h"
#include "common/ui/keysahead.h"
#include "common/ui/screenfit.h"
#include "card/ui/tfrmapri.h"
#include "card/ui/tfrmsalva.h"
#include "workspace/ui/cardworkspace.h"
#include "workspace/ui/tfrmgruppi.h"
#include "workspace/ui/tfrmpasw.h"
#include "platform/platformavailability.h"
#include "platform/x11activewindow.h"
#include "platform/x11windowcaption.h"
#include "services/qtcountdowntimer.h"
#include "platform/x11display.h"
#include "platform/x11keyinjector.h"
#include "platform/x11keysdown.h"
#include "platform/x11servertime.h"

#include <QGuiApplication>
#include <QDir>
#include <QFileDialog>
#include <QToolButton>

namespace {

// The file dialogs of the desktop.
QString ChooseFileWithDialog(QWidget* parent, const NorvellaApp::FileRequest& request)
{
    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

// The key injector on the X display; null where there is none.
KeyInjector* DisplayInjector()
{
    static std::unique_ptr<X11KeyInjector> injector;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (PlatformAvailability::HasX11Display()) {
            std::shared_ptr<X11Display> display = X11Display::Open();
            if (display && display->Handle())
                injector = std::make_unique<X11KeyInjector>(display);
        }
    }
    return injector.get();
}

// The injector for decoy keys: they must come back to the program's own window through the X
// server, so only where its windows are X11 windows (not offscreen, not native Wayland, where
// the keys would go to whatever X11 window has the focus).
KeyInjector* DecoyInjector()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") ? DisplayInjector() : nullptr;
}

// Caps Lock as the X server holds it; off where there is no X display.
bool CapsLockFromDisplay()
{
    KeyInjector* injector = DisplayInjector();
    return injector && injector->CapsLock();
}

}  // namespace

QString NorvellaApp::InjectorProblem(const KeyInjector* injector)
{
    return injector ? injector->Problem() : FixedTexts::Text(FixedTexts::Id::DecoysNeedX11Window);
}

NorvellaApp::NorvellaApp(const QString& programFolder, const QStringList& parameters, SoundPlayer& player,
                         MessageBoxHost& box)
    : m_programFolder(programFolder), m_parameters(parameters), m_box(std::make_unique<CountedMessageBoxes>(box))
{
    chooseFile = ChooseFileWithDialog;
    capsLockOn = CapsLockFromDisplay;
    keyInjector = DecoyInjector;
    makeTimer = [](std::function<void()> onTick) -> std::unique_ptr<CountdownTimer> {
        return std::make_unique<QtCountdownTimer>(std::move(onTick));
    };
    m_language = std::make_unique<LanguageTable>(programFolder);
    // Qt's own dialogs speak the program's language from the start (Italian until a pack is read).
    QtTranslation::Follow(m_language->Lab_lang, programFolder);
    m_sounds = std::make_unique<EventSounds>(programFolder, player);
    m_messages = std::make_unique<Messages>(*m_language, *m_box, *m_sounds);
}

NorvellaApp::~NorvellaApp()
{
    m_launchers.reset();
    delete FrmMain;
    FrmMain = nullptr;
}

MessageBoxHost& NorvellaApp::Box()
{
    return *m_box;
}

void NorvellaApp::SetClock(const Clock* clock)
{
    m_clock.current = clock ? clock : &Clock::System();
}

QString NorvellaApp::Lingua(int row) const
{
    return m_language->Row(row);
}

void NorvellaApp::Create()
{
    Modulo1 = std::make_unique<TModulo1>(m_programFolder);
    FrmMain = new TFrmMain(*this, m_programFolder, m_parameters);
    // The log of the clicks and closes taken, when asked for (after the main window's own
    // filters, so that it sees each event before they take it).
    X11InputLog::StartFromEnvironment();
    // Qt shows tool tips only over the active window, and some window managers leave the main
    // window inactive when a dialog closes: its tool bars' tips would stay away until a click.
    FrmMain->setAttribute(Qt::WA_AlwaysShowToolTips);
    // Each box waits counted among the main window's open dialogs (its tray menu follows).
    m_box->SetCounter({[main = QPointer<TFrmMain>(FrmMain)] {
                           if (main)
                               main->OnMessageBoxShown();
                       },
                       [main = QPointer<TFrmMain>(FrmMain)] {
                           if (main)
                               main->OnMessageBoxClosed();
                       }});
    // A damaged configuration file and a save that fails are told to the user, once each.
    // The message names the file, what became of it and where its copy is.
    FrmMain->Config().onProblem = [this](ConfigFile::Problem problem, const QString& detail) {
        const QString file = QDir::toNativeSeparators(FrmMain->Config().FilePath());
        const QString copy = file + QLatin1String(ConfigFile::kDamagedSuffix);
        switch (problem) {
        case ConfigFile::Problem::Damaged:
            Msgs().Show(Messages::Id::CannotOpenFile, FixedTexts::Text(FixedTexts::Id::ConfigSetAside).arg(file, copy, detail));
            break;
        case ConfigFile::Problem::Repaired:
            Msgs().Show(Messages::Id::CannotOpenFile, FixedTexts::Text(FixedTexts::Id::ConfigRepaired).arg(file, copy));
            break;
        case ConfigFile::Problem::CannotSave:
            Msgs().Show(Messages::Id::CannotPerform, file + QStringLiteral(": ") + detail);
            break;
        }
    };
    m_launchers = std::make_unique<WindowLaunchers>(*this, *FrmMain, FrmMain->Shell());

    // The splash instance that is never shown: its only duty is to clear the clipboard.
    TFrmIntro::ClearClipboard();
    // A missing configuration file is written at start (the open window, made later, would
    // otherwise be the first to write it).
    FrmMain->Config().EnsureIniFile();
    // The card dialogs open in the middle of the desktop, also at a start with a card
    // parameter, before the main window has its place.
    m_centring = new DesktopCentring(FrmMain);
    // Every window opens wholly on the screen, title bar included.
    ScreenFit::GuardEveryWindow(FrmMain);
    // When a window closes, the window below it takes the keys again.
    KeyFocusReturn::GuardEveryWindow(FrmMain, X11OtherProgramActive);
    // A window whose caption is empty shows none, not the program's name in its place.
    EmptyCaption::GuardEveryWindow(FrmMain, X11ClearCaption);
    // Alt and a letter that is no mnemonic of the window types nothing.
    AltLetters::GuardEveryWindow(FrmMain);
    // A key held down acts on no window that came after its press.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        HeldKeys::GuardEveryWindow(FrmMain, X11KeysDown, X11RepeatsInPairs, X11ServerTime);
    // Keys typed right after a command that opens a window go into that window.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        KeysAhead::GuardEveryWindow(FrmMain);
    else
        HeldKeys::GuardEveryWindow(FrmMain);

    // Last: the chosen language is loaded.
    TFrmLanguage::LoadChosenLanguage(FrmMain->Shell(), *m_language);
    m_launchers->Wire();
}

TFrmSalva* NorvellaApp::FrmSalva()
{
    if (!m_frmSalva) {
        m_frmSalva = new TFrmSalva(FrmMain->CardSvc(), FrmMain->CardCmds(), FrmMain);
        m_centring->Keep(m_frmSalva);
    }
    return m_frmSalva;
}

TFrmApri* NorvellaApp::FrmApri()
{
    if (!m_frmApri) {
        m_frmApri = new TFrmApri(FrmMain->CardSvc(), FrmMain->CardCmds(), FrmMain->Recent(), FrmMain);
        m_centring->Keep(m_frmApri);
    }
    return m_frmApri;
}

TFrmLanguage* NorvellaApp::FrmLanguage()
{
    if (!m_frmLanguage) {
        TFrmLanguage::Hooks language;
        language.saveLayout = [this] { FrmMain->SaveLayoutSettings(); };
        language.applyLanguage = [this] { FrmMain->ApplyLanguage(); };
        m_frmLanguage = new TFrmLanguage(FrmMain->Shell(), *m_language, *Modulo1, std::move(language), FrmMain);
    }
    return m_frmLanguage;
}
