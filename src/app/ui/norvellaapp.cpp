#include "app/ui/norvellaapp.h"

#include "app/configfile.h"
#include "foundation/clock.h"
#include "app/eventsounds.h"
#include "app/languagetable.h"
#include "app/messages.h"
#include "app/tmodulo1.h"
#include "app/ui/grayoverlay.h"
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
#include "workspace/qtcountdowntimer.h"
#include "platform/x11display.h"
#include "platform/x11keyinjector.h"

#include <QDir>
#include <QFileDialog>

namespace {

struct OnDemand {
    const char* className;
    const char* title;
};

// Windows made on demand; each shows a placeholder until its own part of the program exists.
const OnDemand kOnDemand[] = {
    {"TFrmGenera", "Norvella Vorlex Algorithm"},
    {"TFrmRicerca", "Trova password"},
    {"TFrmAlfa", "Alfabeto personale"},
    {"TFrmGlobal", "Sicurezza archivio"},
    {"TFrmAnalizza", "Analisi password"},
    {"TFrmOpzioni", "Opzioni del programma"},
    {"TFrmBackup", "Backup delle schede in archivio"},
    {"TFrmAbout", "Profilo About Norvella"},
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

// Caps Lock as the X server holds it; off where there is no X display.
bool CapsLockFromDisplay()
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
    return injector && injector->CapsLock();
}

}  // namespace

NorvellaApp::NorvellaApp(const QString& programFolder, const QStringList& parameters, SoundPlayer& player,
                         MessageBoxHost& box)
    : m_programFolder(programFolder), m_parameters(parameters), m_box(box), m_clock(&Clock::System())
{
    chooseFile = ChooseFileWithDialog;
    capsLockOn = CapsLockFromDisplay;
    makeTimer = [](std::function<void()> onTick) -> std::unique_ptr<CountdownTimer> {
        return std::make_unique<QtCountdownTimer>(std::move(onTick));
    };
    m_language = std::make_unique<LanguageTable>(programFolder);
    m_sounds = std::make_unique<EventSounds>(programFolder, player);
    m_messages = std::make_unique<Messages>(*m_language, box, *m_sounds);
    for (const OnDemand& form : kOnDemand) {
        const QString className = QString::fromLatin1(form.className);
        const QString title = QString::fromUtf8(form.title);
        m_factories.insert(className, [this, className, title](QWidget* owner) -> QDialog* {
            auto* standIn = new TFrmStandIn(className, title, owner);
            // The real windows report their showing and hiding; so do their placeholders.
            standIn->onShow = [this] { FrmMain->OnDialogShown(); };
            standIn->onHide = [this] { FrmMain->OnDialogClosed(); };
            return standIn;
        });
    }
}

NorvellaApp::~NorvellaApp()
{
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

TFrmStandIn* NorvellaApp::StandIn(const QString& className, const QString& title)
{
    auto* standIn = new TFrmStandIn(className, title, FrmMain);
    standIn->onShow = [this] { FrmMain->OnDialogShown(); };
    standIn->onHide = [this] { FrmMain->OnDialogClosed(); };
    return standIn;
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
    FrmStalfa = StandIn(QStringLiteral("TFrmStalfa"), QStringLiteral("Matrice alfabeto personale"));
    FrmStpasw = StandIn(QStringLiteral("TFrmStpasw"), QStringLiteral("Anteprima e stampa password"));
    FrmScheda = StandIn(QStringLiteral("TFrmScheda"), QStringLiteral("Riepilogo scheda"));

    FrmSalva = new TFrmSalva(FrmMain->CardSvc(), FrmMain->CardCmds(), FrmMain);
    SetFormFactory(QStringLiteral("TFrmSetting"),
                   [this](QWidget* owner) -> QDialog* { return new TFrmSetting(FrmMain->CardSvc(), owner); });

    TFrmStandIn* cifra = StandIn(QStringLiteral("TFrmCifrafile"), QStringLiteral("Cifratura e compressione dei file"));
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

    TFrmStandIn* shell = StandIn(QStringLiteral("TFrmShell"), QStringLiteral("Selezionare la cartella da cifrare"));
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

    TFrmStandIn* virtualHolder = StandIn(QStringLiteral("TFrmVirtual"), QStringLiteral("Caratteri virtuali"));
    virtualHolder->onShow = nullptr;
    virtualHolder->onHide = nullptr;
    FrmVirtual = virtualHolder;
    FrmAutocompo = StandIn(QStringLiteral("TFrmAutocompo"), QStringLiteral("Auto digitazione report"));
    TFrmStandIn* uac = StandIn(QStringLiteral("TFrmUac"), QStringLiteral("Norvella modifiche"));
    uac->onShow = [this] { FrmMain->GrayForm1()->Gray(); };
    uac->onHide = [this] { FrmMain->GrayForm1()->Ungray(); };
    FrmUac = uac;
    FrmLanguage = new TFrmLanguage(*this, FrmMain);
}
