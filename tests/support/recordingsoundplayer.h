#pragma once

#include "app/soundplayer.h"

#include <QStringList>

// A sound player that records the files it was asked to play.
class RecordingSoundPlayer : public SoundPlayer {
public:
    void Play(const QString& waveFile) override { played.append(waveFile); }
    QStringList played;
};
