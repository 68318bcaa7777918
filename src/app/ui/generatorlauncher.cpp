#include "app/ui/generatorlauncher.h"

#include "app/mainstate.h"
#include "app/ui/windowlaunchers.h"
#include "crypto/securebytes.h"
#include "generator/ui/generatorservices.h"
#include "generator/ui/tfrmgenera.h"
#include "app/clipboardguard.h"
#include "workspace/ui/qtclipboardaccess.h"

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

GeneratorLauncher::GeneratorLauncher(ShellServices& shell, MainState& state, WindowLaunchers& launchers)
    : shell_(shell), state_(state), launchers_(launchers)
{
}

GeneratorLauncher::~GeneratorLauncher() = default;

QDialog* GeneratorLauncher::MakeForMainWindow(QWidget* owner)
{
    return new TFrmGenera(Prepare(0, {}), owner);
}

GeneratorServices& GeneratorLauncher::Prepare(int caller, PasswordTaker take)
{
    services_ = std::make_unique<GeneratorServices>(shell_);
    GeneratorServices& s = *services_;
    state_.Lab_gen = caller;
    s.caller = caller;
    s.clipboardSeconds = state_.Lab_nmclip1;
    s.handBack = [take = std::move(take)](const GeneratedPassword& password) {
        // The caller writes all of its fields or none; the generator closes either way.
        if (take)
            (void)take(password);
    };
    s.clearClipboardLater = [this](int secondsLeft) {
        const QByteArray copied = ClipboardDigest();
        if (copied.isEmpty())
            return;
        QTimer::singleShot(secondsLeft * 1000, &launchers_, [copied] {
            if (ClipboardDigest() == copied)
                QtClipboardAccess().Clear();
        });
    };
    // "Cifra alla creazione": the file-encryption window takes the saved list.
    s.openFileEncryption = [this](const QString& path) { launchers_.OpenFileEncryption({path}); };
    return s;
}

void GeneratorLauncher::Open(int caller, PasswordTaker take)
{
    // Over the window that asks (itself modal), so the generator never opens behind it.
    launchers_.ShowModal([&](QWidget* owner) -> QDialog* {
        QWidget* asking = QApplication::activeModalWidget();
        return new TFrmGenera(Prepare(caller, std::move(take)), asking ? asking : owner);
    });
    state_.Lab_gen = 0;
    // The caller's fields are not kept past the opening.
    services_.reset();
}
