#pragma once

#include <QString>

// Plays a wave file without waiting; a new sound replaces one still playing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void Play(const QString& waveFile) = 0;
};
