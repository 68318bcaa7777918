#include "app/ui/modulesoundplayer.h"

#include "foundation/fixedtexts.h"
#include "platform/x11inputlog.h"

#include <QElapsedTimer>

#include <cstdio>

ModuleSoundPlayer::ModuleSoundPlayer(QString modulePath) : library_(modulePath)
{
    // The module stays loaded for the program's life: unloading Qt Multimedia while its
    // worker threads may still run is not safe.
    library_.setLoadHints(QLibrary::PreventUnloadHint);
}

ModuleSoundPlayer::~ModuleSoundPlayer() = default;

QString ModuleSoundPlayer::ModuleFileName()
{
    return QStringLiteral("NorvellaSound.so");
}

bool ModuleSoundPlayer::Load()
{
    if (tried_)
        return player_ != nullptr;
    tried_ = true;
    using Create = SoundPlayer* (*)();
    if (!library_.load()) {
        problem_ = FixedTexts::Text(FixedTexts::Id::SoundModuleMissing).arg(library_.errorString());
    } else if (auto create = reinterpret_cast<Create>(library_.resolve("NorvellaCreateSoundPlayer"))) {
        player_.reset(create());
    } else {
        problem_ = FixedTexts::Text(FixedTexts::Id::SoundModuleForeign).arg(library_.fileName());
    }
    if (!player_)
        std::fprintf(stderr, "Norvella: %s; i suoni degli eventi restano muti.\n", qPrintable(problem_));
    return player_ != nullptr;
}

void ModuleSoundPlayer::Play(const QString& waveFile)
{
    if (!Load())
        return;
    // The player waits for a sample still loading with the user's input left aside.
    QElapsedTimer took;
    took.start();
    player_->Play(waveFile);
    if (X11InputLog::On() && took.elapsed() >= 20)
        X11InputLog::Note(QStringLiteral("a sound held the user's input for %1 ms").arg(took.elapsed()));
}
