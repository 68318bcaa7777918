#pragma once

#include "app/messageboxhost.h"
#include "app/soundplayer.h"

#include <QList>
#include <QString>
#include <QStringList>

// A message box that records what it was asked to show and gives a set answer.
class RecordingMessageBox : public MessageBoxHost {
public:
    struct Shown {
        Type type;
        QString text;
        Buttons buttons;
    };
    Answer Show(Type type, const QString& text, Buttons buttons) override
    {
        shown.append({type, text, buttons});
        return nextAnswer;
    }
    QList<Shown> shown;
    Answer nextAnswer = Answer::Ok;
};

// A sound player that records the files it was asked to play.
class RecordingSoundPlayer : public SoundPlayer {
public:
    void Play(const QString& waveFile) override { played.append(waveFile); }
    QStringList played;
};
