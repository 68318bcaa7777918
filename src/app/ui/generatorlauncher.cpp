#include "app/ui/generatorlauncher.h"

#include "app/settingssnapshot.h"
#include "app/shellservices.h"
#include "app/ui/windowlaunchers.h"
#include "generator/ui/generatorservices.h"
#include "generator/ui/tfrmgenera.h"

#include <QApplication>
#include <QDialog>

GeneratorLauncher::GeneratorLauncher(ShellServices& shell, WindowLaunchers& launchers)
    : shell_(shell), launchers_(launchers)
{
}

GeneratorLauncher::~GeneratorLauncher() = default;

QDialog* GeneratorLauncher::MakeForMainWindow(QWidget* owner)
{
    return new TFrmGenera(Prepare(GeneratorCaller::MainWindow, {}), owner);
}

GeneratorServices& GeneratorLauncher::Prepare(GeneratorCaller caller, PasswordTaker take)
{
    services_ = std::make_unique<GeneratorServices>(shell_);
    GeneratorServices& s = *services_;
    Lab_gen = caller;
    s.caller = caller;
    s.clipboardSeconds = shell_.Settings().Lab_nmclip1;
    s.handBack = [take = std::move(take)](const GeneratedPassword& password) {
        // The caller writes all of its fields or none; the generator closes either way.
        if (take)
            (void)take(password);
    };
    // "Cifra alla creazione": the file-encryption window takes the saved list.
    s.openFileEncryption = [this](const QString& path) { launchers_.OpenFileEncryption({path}); };
    return s;
}

void GeneratorLauncher::Open(GeneratorCaller caller, PasswordTaker take)
{
    // Over the window that asks (itself modal), so the generator never opens behind it.
    launchers_.ShowModal([&](QWidget* owner) -> QDialog* {
        QWidget* asking = QApplication::activeModalWidget();
        return new TFrmGenera(Prepare(caller, std::move(take)), asking ? asking : owner);
    });
    Lab_gen = GeneratorCaller::MainWindow;
    // The caller's fields are not kept past the opening.
    services_.reset();
}
