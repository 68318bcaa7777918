#include "app/ui/generatorlauncher.h"

#include "app/mainstate.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/tfrmmain.h"
#include "app/ui/windowlaunchers.h"
#include "services/keyinjector.h"
#include "card/ui/cardservices.h"
#include "crypto/securebytes.h"
#include "generator/ui/generatorservices.h"
#include "generator/ui/tfrmgenera.h"
#include "app/clipboardguard.h"
#include "workspace/ui/qtclipboardaccess.h"
#include "workspace/ui/workspaceservices.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace {

// A digest of the text on the clipboard (empty when it holds none): the program keeps no copy
// of a secret it is waiting to clear.
QByteArray ClipboardDigest()
{
    const QtClipboardAccess clipboard;
    if (!clipboard.HoldsText())
        return {};
    QString text = clipboard.Text();
    const QByteArray digest = ClipboardGuard::Digest(text);
    SecureWipe(text);
    return digest;
}

} // namespace

GeneratorLauncher::GeneratorLauncher(NorvellaApp& app, WindowLaunchers& launchers)
    : app_(app), launchers_(launchers), clipboard_(std::make_unique<QtClipboardAccess>())
{
    const OpenGenerator open = [this](int caller, PasswordTaker take) { Open(caller, std::move(take)); };
    app_.FrmMain->CardSvc().openGenerator = open;
    app_.FrmMain->WorkspaceSvc().openGenerator = open;
}

GeneratorLauncher::~GeneratorLauncher() = default;

QDialog* GeneratorLauncher::MakeForMainWindow(QWidget* owner)
{
    return new TFrmGenera(Prepare(0, {}), owner);
}

GeneratorServices& GeneratorLauncher::Prepare(int caller, PasswordTaker take)
{
    TFrmMain& main = *app_.FrmMain;
    MainState& state = main.State();
    services_ = std::make_unique<GeneratorServices>(main.Config(), app_.Language(), app_.Msgs(), app_.Box(),
                                                    app_.Sounds(), *clipboard_, app_.ProgramFolder());
    GeneratorServices& s = *services_;
    state.Lab_gen = caller;
    s.caller = caller;
    s.antiKeylogger = state.lab_akl;
    s.keyInjector = app_.keyInjector ? app_.keyInjector() : nullptr;
    s.keyInjectorProblem = s.keyInjector ? s.keyInjector->Problem() : QString();
    s.clipboardSeconds = state.Lab_nmclip1;
    s.handBack = [take = std::move(take)](const GeneratedPassword& password) {
        // The caller writes all of its fields or none; the generator closes either way.
        if (take)
            (void)take(password.utf8);
    };
    s.clearClipboardLater = [&main](int secondsLeft) {
        const QByteArray copied = ClipboardDigest();
        if (copied.isEmpty())
            return;
        QTimer::singleShot(secondsLeft * 1000, &main, [copied] {
            if (ClipboardDigest() == copied)
                QtClipboardAccess().Clear();
        });
    };
    s.onDialogShown = [&main] { main.OnDialogShown(); };
    s.onDialogClosed = [&main] {
        main.OnDialogClosed();
        main.State().Lab_gen = 0;
    };
    s.showHelp = [this](int context) { launchers_.ShowHelp(context); };
    // "Cifra alla creazione": the file-encryption window takes the saved list from Memo2.
    s.openFileEncryption = [this, &main](const QString& path) {
        main.State().Memo2 = QStringList{path};
        if (app_.FrmCifrafile)
            app_.FrmCifrafile->exec();
    };
    return s;
}

void GeneratorLauncher::Open(int caller, PasswordTaker take)
{
    // Over the window that asks (itself modal), so the generator never opens behind it.
    launchers_.ShowModal([&](QWidget* owner) -> QDialog* {
        QWidget* asking = QApplication::activeModalWidget();
        return new TFrmGenera(Prepare(caller, std::move(take)), asking ? asking : owner);
    });
    // The caller's fields are not kept past the opening.
    services_.reset();
}
