#pragma once

#include "app/soundplayer.h"

#include <QSoundEffect>

// Event sounds through Qt Multimedia: plays the wave file asynchronously; a new sound stops
// one still playing. Without an audio device it stays silent.
class QtSoundPlayer : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;
    void Play(const QString& waveFile) override;
    QString CurrentFile() const;

private:
    QSoundEffect effect_;
};
