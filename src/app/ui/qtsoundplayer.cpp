#include "app/ui/qtsoundplayer.h"

#include <QUrl>

QtSoundPlayer::QtSoundPlayer()
{
    effect_.setLoopCount(1);
}

void QtSoundPlayer::Play(const QString& waveFile)
{
    effect_.stop();
    effect_.setSource(QUrl::fromLocalFile(waveFile));
    effect_.play();
}

QString QtSoundPlayer::CurrentFile() const
{
    return effect_.source().toLocalFile();
}
