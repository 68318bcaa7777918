#pragma once

#include "app/soundplayer.h"

#include <QLibrary>
#include <QString>

#include <memory>

// The program's sound player: the real player lives in the sound module beside the program
// ("NorvellaSound.so"), which is loaded at the first sound. Without the module every sound is
// silent, as without an audio device.
class ModuleSoundPlayer : public SoundPlayer {
public:
    explicit ModuleSoundPlayer(QString modulePath);
    ~ModuleSoundPlayer() override;
    ModuleSoundPlayer(const ModuleSoundPlayer&) = delete;
    ModuleSoundPlayer& operator=(const ModuleSoundPlayer&) = delete;

    void Play(const QString& waveFile) override;
    // Loads the module now; false (with Problem()) when it cannot be loaded. Tried once.
    bool Load();
    bool Loaded() const { return player_ != nullptr; }
    QString Problem() const { return problem_; }

    // The module's file name, looked for in the program's own folder.
    static QString ModuleFileName();

private:
    QLibrary library_;
    std::unique_ptr<SoundPlayer> player_;
    bool tried_ = false;
    QString problem_;
};
