#include "app/ui/norvellaapp.h"

#include "app/configfile.h"
#include "foundation/clock.h"
#include "app/eventsounds.h"
#include "foundation/fixedtexts.h"
#include "app/languagetable.h"
#include "app/messages.h"
#include "app/tmodulo1.h"
#include "app/ui/desktopcentring.h"
#include "app/ui/extraswiring.h"
#include "app/ui/generatorlauncher.h"
#include "app/ui/grayoverlay.h"
#include "app/ui/mainlayout.h"
#include "app/ui/qttranslation.h"
#include "app/ui/tfrmglass.h"
#include "app/ui/tfrmintro.h"
#include "app/ui/tfrmlanguage.h"
#include "app/ui/tfrmmain.h"
#include "app/ui/tfrmstandin.h"
#include "card/ui/tfrmapri.h"
#include "card/ui/tfrmsalva.h"
#include "card/ui/tfrmsetting.h"
#include "workspace/ui/cardworkspace.h"
#include "workspace/ui/tfrmgruppi.h"
#include "workspace/ui/tfrmpasw.h"
#include "platform/platformavailability.h"
#include "services/qtcountdowntimer.h"
#include "platform/x11display.h"
#include "platform/x11keyinjector.h"

#include <QGuiApplication>
#include <QDir>
#include <QFileDialog>
#include <QToolButton>

namespace {

struct OnDemand {
    const char* className;
    int titleRow; // the caption of the command that opens it
};

// Windows made on demand; each shows a placeholder until its own part of the program exists.
const OnDemand kOnDemand[] = {
    {"TFrmRicerca", 26}, {"TFrmAlfa", 38},    {"TFrmGlobal", 39}, {"TFrmAnalizza", 40},
    {"TFrmOpzioni", 55}, {"TFrmBackup", 54}, {"TFrmAbout", 85},
};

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
    : m_programFolder(programFolder), m_parameters(parameters), m_box(box), m_clock(&Clock::System())
{
    chooseFile = ChooseFileWithDialog;
    hooks.showHelp = [this](int context) { ShowHelp(context); };
    capsLockOn = CapsLockFromDisplay;
    keyInjector = DecoyInjector;
    makeTimer = [](std::function<void()> onTick) -> std::unique_ptr<CountdownTimer> {
        return std::make_unique<QtCountdownTimer>(std::move(onTick));
    };
    m_language = std::make_unique<LanguageTable>(programFolder);
    // Qt's own dialogs speak the program's language from the start (Italian until a pack is read).
    QtTranslation::Follow(m_language->Lab_lang, programFolder);
    m_sounds = std::make_unique<EventSounds>(programFolder, player);
    m_messages = std::make_unique<Messages>(*m_language, box, *m_sounds);
    for (const OnDemand& form : kOnDemand) {
        const QString className = QString::fromLatin1(form.className);
        const int row = form.titleRow;
        // The real windows report their showing and hiding; so do their placeholders.
        m_factories.insert(className, [this, className, row](QWidget* owner) -> QDialog* {
            return StandIn(className, row, owner);
        });
    }
}

NorvellaApp::~NorvellaApp()
{
    m_generator.reset();
    delete FrmMain;
    FrmMain = nullptr;
}

QStringList NorvellaApp::OnDemandClasses()
{
    QStringList names;
    for (const OnDemand& form : kOnDemand)
        names << QString::fromLatin1(form.className);
    return names;
}

void NorvellaApp::SetFormFactory(const QString& className, FormFactory factory)
{
    m_factories.insert(className, std::move(factory));
}

NorvellaApp::FormFactory NorvellaApp::Factory(const QString& className) const
{
    return m_factories.value(className);
}

void NorvellaApp::SetClock(const Clock* clock)
{
    m_clock = clock ? clock : &Clock::System();
}

QString NorvellaApp::Lingua(int row) const
{
    return m_language->Row(row);
}

TFrmStandIn* NorvellaApp::StandIn(const QString& className, const QString& title, QWidget* owner)
{
    auto* standIn = new TFrmStandIn(className, title, owner ? owner : FrmMain);
    standIn->onShow = [this] { FrmMain->OnDialogShown(); };
    standIn->onHide = [this] { FrmMain->OnDialogClosed(); };
    return standIn;
}

TFrmStandIn* NorvellaApp::StandIn(const QString& className, int titleRow, QWidget* owner)
{
    TFrmStandIn* standIn = StandIn(className, TFrmStandIn::CommandTitle(Lingua(titleRow)), owner);
    standIn->titleOf = [this, titleRow] { return TFrmStandIn::CommandTitle(Lingua(titleRow)); };
    return standIn;
}

TFrmStandIn* NorvellaApp::StandIn(const QString& className, FixedTexts::Id title)
{
    return StandIn(className, FixedTexts::Text(title));
}

void NorvellaApp::ShowNotBuilt(const QString& command, const QString& title)
{
    if (FrmMain)
        FrmMain->ShowFormModal([command, title](QWidget* owner) -> QDialog* {
            return new TFrmStandIn(command, title, owner);
        });
}

void NorvellaApp::ShowHelp(int context, const QString& title)
{
    if (helpPages) {
        helpPages(context);
        return;
    }
    ShowNotBuilt(QStringLiteral("Help"), title.isEmpty() ? FixedTexts::Text(FixedTexts::Id::HelpTitle) : title);
}

void NorvellaApp::Create()
{
    Modulo1 = std::make_unique<TModulo1>(m_programFolder);
    FrmMain = new TFrmMain(*this, m_programFolder, m_parameters);
    // A damaged configuration file and a save that fails are told to the user, once each.
    FrmMain->Config().onProblem = [this](ConfigFile::Problem problem, const QString&) {
        if (problem == ConfigFile::Problem::Damaged)
            Msgs().MsgCannotOpenFile();
        else
            Msgs().MsgCannotPerform();
    };
    FrmStalfa = StandIn(QStringLiteral("TFrmStalfa"), FixedTexts::Id::AlphabetMatrixWindow);
    FrmStpasw = StandIn(QStringLiteral("TFrmStpasw"), FixedTexts::Id::PrintPreviewWindow);

    FrmSalva = new TFrmSalva(FrmMain->CardSvc(), FrmMain->CardCmds(), FrmMain);
    SetFormFactory(QStringLiteral("TFrmSetting"),
                   [this](QWidget* owner) -> QDialog* { return new TFrmSetting(FrmMain->CardSvc(), owner); });
    m_generator = std::make_unique<GeneratorLauncher>(*this);

    TFrmStandIn* cifra = StandIn(QStringLiteral("TFrmCifrafile"), 52);
    cifra->onShow = [this, cifra] {
        FrmMain->Config().EnsureIniFile();
        FrmMain->OnDialogShown();
        // Takes over every parameter that is not a card.
        QStringList files;
        for (const QString& line : FrmMain->State().Memo2) {
            if (line.right(3) != QLatin1String("tlq"))
                files << line;
        }
        FrmMain->State().Memo2.clear();
        cifra->setProperty("Lw2", files);
        cifra->SetDetail(files.join(QLatin1Char('\n')));
    };
    FrmCifrafile = cifra;

    // The splash instance that is never shown: its only duty is to clear the clipboard.
    TFrmIntro::ClearClipboard();

    // Creating the open dialog writes the configuration file when it is missing.
    FrmApri = new TFrmApri(FrmMain->CardSvc(), FrmMain->CardCmds(), FrmMain->Recent(), FrmMain);
    // The card dialogs open in the middle of the desktop, also at a start with a card
    // parameter, before the main window has its place.
    m_centring = new DesktopCentring(FrmMain);
    m_centring->Keep(FrmSalva);
    m_centring->Keep(FrmApri);

    TFrmStandIn* shell = StandIn(QStringLiteral("TFrmShell"), FixedTexts::Id::FolderPickerWindow);
    shell->onShow = nullptr;
    shell->onHide = nullptr;
    FrmShell = shell;

    TFrmGlass::Hooks glass;
    glass.routing = [this] { return FrmMain->State().Lab_virtual; };
    glass.showDialog = [this](int routing) { FrmMain->ShowRoutedCardDialog(routing); };
    glass.gray = [this] {
        FrmMain->GrayForm1()->Gray();
        FrmMain->State().GrayForm1 = true;
        FrmMain->repaint();
    };
    glass.ungray = [this] {
        FrmMain->GrayForm1()->Ungray();
        FrmMain->State().GrayForm1 = false;
    };
    FrmGlass = new TFrmGlass(std::move(glass), FrmMain);

    TFrmStandIn* virtualHolder = StandIn(QStringLiteral("TFrmVirtual"), FixedTexts::Id::VirtualCharactersWindow);
    virtualHolder->onShow = nullptr;
    virtualHolder->onHide = nullptr;
    FrmVirtual = virtualHolder;
    FrmAutocompo = StandIn(QStringLiteral("TFrmAutocompo"), 53);
    TFrmStandIn* uac = StandIn(QStringLiteral("TFrmUac"), FixedTexts::Id::ChangesWindow);
    uac->onShow = [this] { FrmMain->GrayForm1()->Gray(); };
    uac->onHide = [this] { FrmMain->GrayForm1()->Ungray(); };
    FrmUac = uac;
    FrmLanguage = new TFrmLanguage(*this, FrmMain);

    // Help, tips, web links, the update check, the analysis windows, the about box, printer setup.
    m_extras = new ExtrasWiring(*this);
}
